// A movie or series information reply (get_vod_info, get_series_info), read as the service client
// hands it on.
#include "object_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fuzz::readReply(data, size);
    return 0;
}
