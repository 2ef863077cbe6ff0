// A get_live_streams reply: decoded whole and in pieces into the channel table's rows.
#include "record_list_target.h"

namespace {

const Fuzz::ListTarget<LiveChannelModel> target{
    &parseLiveChannelList,
    &decodeLiveChannelList,
    CatalogueRows::Table::LiveChannels,
    [](const LiveChannelModel &channel) { return channel.streamId; },
    [](const LiveChannelModel &channel) {
        return QVariantList{channel.categoryId, channel.name, QString::fromUtf8(channel.toJsonText())};
    },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return Fuzz::fuzzList(target, data, size);
}
