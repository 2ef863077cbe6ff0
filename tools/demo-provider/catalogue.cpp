/*
 * Builds a catalogue of channels, movies and series in memory from a seed and a size, then answers
 * look-ups on it. The constructor makes categories and titles first, because the rows refer to
 * them by index. Values come from mix() or from a row's position, so the same seed and size give
 * the same rows. Ids follow from positions, which lets the look-ups turn an id back into an index
 * without a map. Episodes are not stored: episodes() makes them on request from the counts kept
 * with a series. Searches run over titles, not rows, and return title indexes.
 */
#include "catalogue.h"

#include <QRegularExpression>

#include <algorithm>

// The callers here pass the seed first, then a number for the purpose, then indexes. A full round
// follows each input, so the order of the arguments matters and neighbouring indexes give
// unrelated values. Changing a constant, a purpose number or the order changes the data that a
// given seed produces.
quint64 mix(quint64 a, quint64 b, quint64 c, quint64 d) {
    // splitmix64 over the inputs: stable on every platform, unlike std distributions.
    auto step = [](quint64 x) {
        // Unsigned arithmetic wraps on overflow, which the mixing relies on.
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    return step(step(step(step(a) ^ b) ^ c) ^ d);
}

namespace {
// Episode ids start above the stream ids: the biggest catalogue has 50000 channels and 250000
// movies, so its last stream id is 300000. Larger counts must keep below this base.
constexpr int kEpisodeBase = 1000000;

// The lengths of the word tables set the number of titles, and the draws take their remainder by
// them. Adding or moving a word therefore reshuffles the catalogue for every seed.
const char *const kAdjectives[] = {
    "Silent",   "Last",   "Hidden",   "Broken", "Golden",  "Dark",      "Lost",    "Crimson",   "Frozen",
    "Burning",  "Secret", "Final",    "Wild",   "Distant", "Shattered", "Endless", "Forgotten", "Iron",
    "Midnight", "Hollow", "Savage",   "Brave",  "Quiet",   "Electric",  "Scarlet", "Rising",    "Fallen",
    "Eternal",  "Sudden", "Northern", "Deadly", "Bright",  "Lonely",    "Perfect", "Restless",  "Stolen",
    "Fearless", "Wicked", "Ancient",  "Velvet", "Black",   "Blue",      "Red",     "Silver",    "Stone",
    "Glass",    "Paper",  "Little",   "Great",  "Young"};
const char *const kNouns[] = {
    "River",   "Voyage", "Kingdom",  "Shadow",   "Horizon", "Empire",    "Storm",  "Garden",  "Signal",
    "Witness", "Harbor", "Frontier", "Mountain", "Island",  "Winter",    "Summer", "Promise", "Journey",
    "Legacy",  "Hunter", "Station",  "Mirror",   "Planet",  "Detective", "Ocean",  "Desert",  "Forest",
    "Castle",  "Bridge", "Machine",  "Escape",   "Mission", "Circle",    "Code",   "Heart",   "Night",
    "Dawn",    "Road",   "City",     "Line",     "Game",    "House",     "Room",   "Door",    "Window",
    "Letter",  "Song",   "Dream",    "War",      "Star",    "Moon",      "Sun",    "Fire",    "Wolf",
    "Tiger",   "Eagle",  "Horse",    "Ghost",    "Angel",   "Soldier"};
const char *const kPlaces[] = {"Cairo",      "Paris",      "Tokyo",    "London", "Dubai",  "Baghdad",
                               "Beirut",     "Casablanca", "Berlin",   "Rome",   "Madrid", "Istanbul",
                               "Alexandria", "Riyadh",     "Damascus", "Tunis",  "Lisbon", "Vienna",
                               "Chicago",    "Texas",      "Alaska",   "Sahara", "Nile",   "Atlas",
                               "Petra",      "Marrakech",  "Oman",     "Havana", "Sydney", "Mumbai"};
const char16_t *const kArNouns[] = {u"الطريق", u"البحر",  u"الليل", u"القمر",  u"الصحراء", u"المدينة",
                                    u"الحلم",  u"السر",   u"الوعد", u"الذهب",  u"القلب",   u"النهر",
                                    u"الجبل",  u"الظل",   u"الفجر", u"الرحيل", u"الغريب",  u"البيت",
                                    u"الحب",   u"الزمن",  u"الشمس", u"النجم",  u"الباب",   u"الحارة",
                                    u"الكنز",  u"العودة", u"الصقر", u"الفارس", u"الحكاية", u"السفر"};
const char16_t *const kArAdjectives[] = {
    u"الأخير", u"المفقود", u"الكبير",  u"الصغير", u"البعيد", u"الذهبي", u"الأسود", u"الأبيض", u"الأحمر",
    u"الخفي",  u"الضائع",  u"الجميل",  u"القديم", u"الجديد", u"الصامت", u"الحزين", u"السعيد", u"الأول",
    u"الثاني", u"العظيم",  u"المجهول", u"الحائر", u"الطويل", u"الهادئ", u"الغامض"};
const char16_t *const kArSeriesLead[] = {u"ليالي", u"أسرار", u"حكاية", u"أيام", u"رجال"};
const char *const kFirstNames[] = {"Omar",  "Layla",  "James", "Sara", "Karim",  "Emma",  "Youssef",
                                   "Nadia", "Daniel", "Mona",  "Adam", "Hana",   "Lucas", "Rania",
                                   "Samir", "Olivia", "Tariq", "Maya", "Victor", "Dina"};
const char *const kLastNames[] = {"Haddad", "Walker", "Mansour", "Reed",   "Khalil", "Stone",
                                  "Farouk", "Hayes",  "Nasser",  "Brooks", "Saleh",  "Turner",
                                  "Aziz",   "Morgan", "Rahman",  "Cole"};
const char *const kGenres[] = {"Action",  "Adventure", "Animation",       "Comedy",   "Crime",  "Documentary",
                               "Drama",   "Family",    "Fantasy",         "History",  "Horror", "Music",
                               "Mystery", "Romance",   "Science Fiction", "Thriller", "War",    "Western"};
const char *const kEnChannels[] = {"News 24",     "World News",      "Sports",        "Sports Max",
                                   "Movies Plus", "Cinema One",      "Kids Zone",     "Cartoon Time",
                                   "Music Hits",  "Discovery World", "Nature",        "Comedy Club",
                                   "Drama Box",   "History",         "Travel",        "Food Network",
                                   "Science",     "Family",          "Action Movies", "Classic TV"};
const char16_t *const kArChannels[] = {u"الإخبارية", u"الرياضية", u"دراما",     u"أطفال",  u"الوثائقية",
                                       u"موسيقى",    u"سينما",    u"قرآن كريم", u"الأولى", u"المنوعات",
                                       u"الثقافية",  u"كرتون",    u"الحياة",    u"النهار"};

// Takes the length from the array type, so it follows the table when entries are added and does
// not compile for a plain pointer.
template <typename T, std::size_t N> constexpr int count(T (&)[N]) {
    return int(N);
}

// A template for categories. The language picks the words and prefix of the rows; "adult" is a
// marker that makeCategories() turns into a flag.
struct CategoryKind {
    const char16_t *name;
    const char *language;
};

// The small size asks for exactly as many categories as these three tables hold, 12, 20 and 10, so
// there each appears once.
const CategoryKind kLiveCategories[] = {{u"EN | NEWS", "en"},          {u"EN | SPORTS", "en"},
                                        {u"AR | أخبار", "ar"},         {u"AR | رياضة", "ar"},
                                        {u"UK | ENTERTAINMENT", "en"}, {u"KIDS | أطفال", "ar"},
                                        {u"4K | UHD", "en"},           {u"AR | دراما رمضان", "ar"},
                                        {u"FR | GÉNÉRALISTES", "fr"},  {u"DOCUMENTARY | وثائقي", "en"},
                                        {u"MUSIC | موسيقى", "ar"},     {u"ADULT | XXX 18+", "adult"}};
const CategoryKind kVodCategories[] = {
    {u"EN | ACTION", "en"},          {u"AR | أفلام أكشن", "ar"},    {u"EN | DRAMA", "en"},
    {u"AR | دراما عربي", "ar"},      {u"EN | COMEDY", "en"},        {u"AR | كوميدي", "ar"},
    {u"KIDS | CARTOON كرتون", "en"}, {u"EN | HORROR", "en"},        {u"EN | SCI-FI", "en"},
    {u"4K | UHD MOVIES", "en"},      {u"EN | THRILLER", "en"},      {u"AR | أفلام مصرية", "ar"},
    {u"EN | DOCUMENTARY", "en"},     {u"TR | TÜRK FİLMLERİ", "tr"}, {u"EN | ROMANCE", "en"},
    {u"EN | WAR & WESTERN", "en"},   {u"NETFLIX | MOVIES", "en"},   {u"EN | FAMILY", "en"},
    {u"ADULT | 18+", "adult"},       {u"VOD | NEW 2024", "en"}};
const CategoryKind kSeriesCategories[] = {{u"EN | DRAMA SERIES", "en"},  {u"AR | مسلسلات عربية", "ar"},
                                          {u"TR | مسلسلات تركية", "tr"}, {u"KIDS | أطفال", "ar"},
                                          {u"EN | CRIME", "en"},         {u"EN | SITCOM", "en"},
                                          {u"DOCU | وثائقي", "en"},      {u"ANIME | انمي", "en"},
                                          {u"NETFLIX | SERIES", "en"},   {u"XXX | ADULT SERIES", "adult"}};

// Repeats the templates until the wanted number is reached, with ids counting up from firstId. The
// position in the list, not the id, is what the rows store.
template <std::size_t N>
QList<Category> makeCategories(const CategoryKind (&kinds)[N], int wanted, int firstId) {
    QList<Category> out;
    for (int i = 0; i < wanted; ++i) {
        const CategoryKind &s = kinds[i % N];
        Category c;
        c.id = firstId + i;
        c.name = QString::fromUtf16(s.name);
        // From the second pass on, names get a number to stay distinct: with 12 templates, i = 12
        // gives 12 / 12 + 1 = 2, so "EN | NEWS 2". The number goes at the end, which keeps the
        // "4K" test on the start of the name working.
        if (i >= int(N))
            c.name += u' ' + QString::number(i / N + 1);
        c.language = QString::fromLatin1(s.language);
        // The flag must be taken before the marker is replaced; after that "en" makes these rows
        // use English words and titles.
        c.adult = c.language == u"adult";
        if (c.adult)
            c.language = QStringLiteral("en");
        out.append(c);
    }
    return out;
}

// A language without a case of its own falls back to the English prefix.
QString prefixFor(const QString &language) {
    if (language == u"ar")
        return QStringLiteral("AR | ");
    if (language == u"fr")
        return QStringLiteral("FR | ");
    if (language == u"tr")
        return QStringLiteral("TR | ");
    return QStringLiteral("EN | ");
}

// Four of the eight values add nothing, so about half the names stay bare. Only the low three bits
// count, and the callers shift the hash to pick which ones.
QString decoration(quint64 h) {
    switch (h % 8) {
    case 0:
        return QStringLiteral(" [FHD]");
    case 1:
        return QStringLiteral(" [HD]");
    case 2:
        return QStringLiteral(" HD");
    case 3:
        return QStringLiteral(" [4K]");
    default:
        return {};
    }
}
} // namespace

// The order matters: the seed is set before makeTitles() shuffles with it, and categories and
// titles exist before the rows that point at them. An empty catalogue still gets its titles, so
// searches find results there too.
Catalogue::Catalogue(CatalogueSize size, quint64 seed)
    : m_seed(seed) {
    // Counts of channels, movies and series, and of their categories (whose ids stay apart across
    // the three kinds); xl is the size of the biggest accounts users report.
    struct Counts {
        // The bases keep the category ids apart. The large size uses 1 to 60, 101 to 200 and 301
        // to 350; the biggest has 150 live categories, which would run past 101, so its bases move
        // to 1001 and 2001.
        int channels, movies, series, liveCategories, vodCategories, seriesCategories, vodBase, seriesBase;
    };
    const Counts sizes = size == CatalogueSize::Empty   ? Counts{0, 0, 0, 0, 0, 0, 101, 301}
                         : size == CatalogueSize::Small ? Counts{150, 1500, 200, 12, 20, 10, 101, 301}
                         : size == CatalogueSize::Large
                             ? Counts{20000, 100000, 20000, 60, 100, 50, 101, 301}
                             : Counts{50000, 250000, 50000, 150, 250, 125, 1001, 2001};
    const int nChannels = sizes.channels, nMovies = sizes.movies, nSeries = sizes.series;
    liveCategories = makeCategories(kLiveCategories, sizes.liveCategories, 1);
    vodCategories = makeCategories(kVodCategories, sizes.vodCategories, sizes.vodBase);
    seriesCategories = makeCategories(kSeriesCategories, sizes.seriesCategories, sizes.seriesBase);
    makeTitles(movieTitles, false);
    makeTitles(seriesTitles, true);

    // A fixed base instead of the clock keeps the dates the same on each run. The offsets stay
    // below 100000000, so values lie between 1600000000 and 1699999999.
    const qint64 addedBase = 1600000000;
    channels.reserve(nChannels);
    for (int i = 0; i < nChannels; ++i) {
        const quint64 h = mix(seed, 1, i);
        Channel c;
        c.id = i + 1;
        c.num = i + 1;
        // With no categories this remainder would divide by zero; the empty size avoids it because
        // it has no rows either.
        const int cat = int(mix(seed, 2, i) % liveCategories.size());
        const Category &category = liveCategories[cat];
        // Some channels, the first at i = 17, point at no category. They keep the language and
        // adult flag of the one drawn, so their names still look like the others.
        c.category = (i % 37 == 17) ? -1 : cat;
        c.language = category.language;
        c.adult = category.adult;
        QString base;
        if (c.language == u"ar")
            base = QString::fromUtf16(kArChannels[h % count(kArChannels)]);
        else
            base = QString::fromLatin1(kEnChannels[h % count(kEnChannels)]);
        base += u' ' + QString::number(1 + (h >> 8) % 9);
        if (c.adult)
            c.name = QStringLiteral("XXX | Adult ") + base + QStringLiteral(" 18+");
        else
            c.name = (category.name.startsWith(u"4K") ? QStringLiteral("4K | ") : prefixFor(c.language)) +
                     base + decoration(h >> 16);
        // About one channel in seven has no guide id. The others get one built from their own id,
        // such as "ch12.ar".
        if ((h >> 20) % 7 != 0)
            c.epgId = QStringLiteral("ch%1.%2").arg(c.id).arg(c.language);
        // A few channels share their neighbour's guide, as feeds of one channel do.
        if (i % 61 == 30 && !c.epgId.isEmpty() && !channels.empty() && !channels.back().epgId.isEmpty())
            c.epgId = channels.back().epgId;
        // Comes after the guide id is settled, because only a channel with one may have an
        // archive. Without an archive the days stay 0.
        c.archive = (h >> 24) % 5 == 0 && !c.epgId.isEmpty();
        static const int days[] = {1, 2, 3, 5, 7};
        c.archiveDays = c.archive ? days[(h >> 28) % 5] : 0;
        c.added = addedBase + qint64((h >> 32) % 100000000);
        // These cases go by position, not by the hash, so they fall on the same rows whatever the
        // seed. The differing periods make the flags meet in varied combinations; where both icon
        // tests hold, as at i = 308, Empty wins.
        c.icon = (i % 19 == 4) ? Presence::Empty : (i % 23 == 9) ? Presence::Null : Presence::Value;
        c.customSidNull = i % 2;
        c.m3u8Missing = i % 29 == 7;
        c.allMissing = i % 53 == 11;
        channels.push_back(c);
    }

    // With 150 channels the movies get the ids from 151 on. movie() subtracts this value again, so
    // it must be set before the ids are given out.
    m_firstMovieId = nChannels + 1; // streams share one id space, as on real panels
    movies.reserve(nMovies);
    const int enTitles =
        int(std::count_if(movieTitles.begin(), movieTitles.end(), [](const Title &t) { return !t.arabic; }));
    const int arTitles = int(movieTitles.size()) - enTitles;
    for (int i = 0; i < nMovies; ++i) {
        const quint64 h = mix(seed, 3, i);
        Movie m;
        m.id = m_firstMovieId + i;
        m.num = i + 1;
        m.category = int(mix(seed, 4, i) % vodCategories.size());
        const Category &category = vodCategories[m.category];
        const bool arabic = category.language == u"ar";
        // Titles are laid out English first, then Arabic; walk them with a stride so that the
        // small catalogue has few repeats and the large one repeats every title evenly.
        m.title = arabic ? enTitles + int((quint64(i) * 7919 + h % 3) % arTitles)
                         : int((quint64(i) * 104729) % enTitles);
        const Title &t = movieTitles[m.title];
        m.adult = category.adult;
        if (m.adult)
            m.name = QStringLiteral("XXX | ") + t.name + QStringLiteral(" 18+");
        else {
            const QString prefix =
                category.name.startsWith(u"4K") ? QStringLiteral("4K | ") : prefixFor(category.language);
            // About one name in six has no prefix and three in five carry the year, so a name can
            // be "EN | The Silent River (1999) [HD]" or just the title.
            m.name = ((h >> 4) % 6 == 0 ? QString() : prefix) + t.name;
            if ((h >> 8) % 5 < 3)
                m.name += QStringLiteral(" (%1)").arg(t.year);
            m.name += decoration(h >> 12);
        }
        m.extension = (h >> 16) % 5 < 3 ? QStringLiteral("mp4") : QStringLiteral("mkv");
        m.added = addedBase + qint64((h >> 20) % 100000000);
        if ((h >> 40) % 6 != 0)
            m.rating = t.vote > 0 ? t.vote : double((h >> 44) % 90) / 10.0 + 1.0;
        m.icon = (i % 31 == 5) ? Presence::Empty : (i % 41 == 7) ? Presence::Null : Presence::Value;
        m.tmdbIdForm = (i % 17 == 3) ? 1 : (i % 17 == 8) ? 2 : 0;
        m.backdropForm = int(mix(seed, 9, i) % 5);
        movies.push_back(m);
    }

    series.reserve(nSeries);
    const int enSeries = int(
        std::count_if(seriesTitles.begin(), seriesTitles.end(), [](const Title &t) { return !t.arabic; }));
    const int arSeries = int(seriesTitles.size()) - enSeries;
    for (int i = 0; i < nSeries; ++i) {
        const quint64 h = mix(seed, 5, i);
        Series s;
        // Series ids also start at 1, in a range of their own, so a series and a channel can have
        // the same number.
        s.id = i + 1;
        s.num = i + 1;
        s.category = int(mix(seed, 6, i) % seriesCategories.size());
        const Category &category = seriesCategories[s.category];
        // Unlike for movies, everything not English counts as Arabic here, so Turkish series get
        // Arabic titles behind a "TR | " prefix.
        const bool arabic = category.language != u"en";
        s.title = arabic ? enSeries + int((quint64(i) * 331 + h % 3) % arSeries)
                         : int((quint64(i) * 7907) % enSeries);
        const Title &t = seriesTitles[s.title];
        s.adult = category.adult;
        s.name = s.adult ? QStringLiteral("XXX | ") + t.name + QStringLiteral(" 18+")
                         : prefixFor(category.language) + t.name +
                               ((h >> 4) % 3 == 0 ? QStringLiteral(" (%1)").arg(t.year) : QString());
        s.lastModified = addedBase + qint64((h >> 8) % 100000000);
        if ((h >> 36) % 5 != 0)
            s.rating = t.vote > 0 ? t.vote : double((h >> 40) % 90) / 10.0 + 1.0;
        const int b = int((h >> 12) % 6);
        // Of the six values three give a value, two an empty one and one a null.
        s.backdrop = b < 3 ? Presence::Value : b < 5 ? Presence::Empty : Presence::Null;
        s.backdropCount = 1 + int((h >> 15) % 2);
        // Every tenth series has exactly the seasons 0 and 1, every tenth another a single episode;
        // some others have specials too.
        if (i % 10 == 3) {
            s.seasons = {0, 1};
        } else if (i % 10 == 7) {
            s.seasons = {1};
        } else {
            // One to four regular seasons. Season 0, the specials, is added before them in about
            // one series in three, so the list stays in ascending order.
            const int n = 1 + int((h >> 16) % 4);
            if ((h >> 20) % 3 == 0)
                s.seasons.append(0);
            for (int k = 1; k <= n; ++k)
                s.seasons.append(k);
        }
        // Fills the counts in step with the seasons, as episodes() reads both lists at the same
        // position. Specials get 1 to 3 episodes and regular seasons 3 to 10, well under the 50
        // per season that the episode ids leave room for.
        for (int season : std::as_const(s.seasons))
            s.episodeCounts.append(i % 10 == 7   ? 1
                                   : season == 0 ? 1 + int(mix(seed, 7, i, season) % 3)
                                                 : 3 + int(mix(seed, 7, i, season) % 8));
        s.extension = (h >> 24) % 2 ? QStringLiteral("mkv") : QStringLiteral("mp4");
        s.mixedExtensions = (h >> 26) % 7 == 0;
        s.quotedEpisodeNumbers = (h >> 29) % 4 == 0;
        s.runTime = 20 + 5 * int((h >> 32) % 9);
        series.push_back(s);
    }
}

// Combines the word tables into every pairing, shuffles, and appends English before Arabic. Movies
// get 3000 + 1800 English and 750 Arabic titles, series 1800 and 150 + 750. The list must start
// empty, because the index records positions in it.
void Catalogue::makeTitles(std::vector<Title> &out, bool isSeries) {
    QStringList en, ar;
    if (!isSeries) {
        for (auto a : kAdjectives)
            for (auto n : kNouns)
                en << QStringLiteral("The %1 %2").arg(QLatin1String(a), QLatin1String(n));
        for (auto n : kNouns)
            for (auto p : kPlaces)
                en << QStringLiteral("%1 of %2").arg(QLatin1String(n), QLatin1String(p));
        for (auto n : kArNouns)
            for (auto a : kArAdjectives)
                ar << QString::fromUtf16(n) + u' ' + QString::fromUtf16(a);
    } else {
        for (auto p : kPlaces)
            for (auto n : kNouns)
                en << QStringLiteral("The %1 %2").arg(QLatin1String(p), QLatin1String(n));
        for (auto l : kArSeriesLead)
            for (auto n : kArNouns)
                ar << QString::fromUtf16(l) + u' ' + QString::fromUtf16(n);
        // The same pairs serve as movie names; the added numeral sets the series apart and
        // survives normalise().
        for (auto n : kArNouns)
            for (auto a : kArAdjectives)
                ar << QString::fromUtf16(n) + u' ' + QString::fromUtf16(a) + QStringLiteral(" ٢");
    }
    // A seeded shuffle so that a different seed gives a different catalogue.
    auto shuffle = [this, isSeries](QStringList &list, int salt) {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, qsizetype(mix(m_seed, 8 + isSeries, salt, i) % quint64(i + 1)));
    };
    shuffle(en, 1);
    shuffle(ar, 2);
    auto &index = isSeries ? m_seriesIndex : m_movieIndex;
    const quint64 kind = isSeries ? 20 : 10;
    // The position of the title seeds its other values, so they depend on the shuffled order as
    // well as the seed.
    auto add = [&](const QString &name, bool arabic) {
        const int t = int(out.size());
        const quint64 h = mix(m_seed, kind, t);
        Title title;
        title.name = name;
        title.key = normalise(name);
        title.arabic = arabic;
        title.year = 1975 + int(h % 50);
        // The day stops at 28, so the date exists in every month. Month and day are padded to two
        // digits, as in 1999-03-07.
        title.releaseDate = QStringLiteral("%1-%2-%3")
                                .arg(title.year)
                                .arg(1 + (h >> 8) % 12, 2, 10, QChar(u'0'))
                                .arg(1 + (h >> 12) % 28, 2, 10, QChar(u'0'));
        // A title without metadata still names rows in the catalogue, but search() leaves it out,
        // so a look-up for such a row can find nothing.
        title.hasMetadata = t % 11 != 3;
        // Votes run from 4.0 to 8.9; 0.0 marks a title without one, which the rating code in the
        // constructor checks for.
        title.vote = (t % 13 == 5) ? 0.0 : double(40 + (h >> 16) % 50) / 10.0;
        const int g = int((h >> 24) % count(kGenres));
        title.genres << QString::fromLatin1(kGenres[g]);
        if ((h >> 28) % 2)
            title.genres << QString::fromLatin1(kGenres[(g + 1 + (h >> 30) % 5) % count(kGenres)]);
        for (int k = 0; k < 8; ++k) {
            const quint64 p = mix(m_seed, kind + 1, t, k);
            title.cast << QStringLiteral("%1 %2").arg(
                QLatin1String(kFirstNames[p % count(kFirstNames)]),
                QLatin1String(kLastNames[(p >> 8) % count(kLastNames)]));
        }
        const quint64 d = mix(m_seed, kind + 2, t);
        title.director = QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[d % count(kFirstNames)]),
                                                     QLatin1String(kLastNames[(d >> 8) % count(kLastNames)]));
        title.plot =
            arabic ? QStringLiteral("قصة %1: رحلة مليئة بالمفاجآت في عالم من الأسرار.").arg(name)
                   : QStringLiteral("In %1, an unlikely hero sets out on a journey that changes everything.")
                         .arg(name);
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
        quint64 k = mix(m_seed, kind + 3, t);
        // Each character uses six bits and the shift is five, so the eleven take bits 0 to 55 of
        // the 64. The alphabet has exactly 64 characters, which keeps the remainder inside it.
        for (int c = 0; c < 11; ++c, k >>= 5)
            title.trailerKey += QChar(char16_t(alphabet[(k ^ (c * 7)) % 64]));
        title.runtime = isSeries ? 45 : 80 + int((h >> 40) % 70);
        // Must use the size from before the push, so that t is the place the title is about to
        // take.
        index[title.key].append(t);
        out.push_back(title);
    };
    for (const QString &n : std::as_const(en))
        add(n, false);
    for (const QString &n : std::as_const(ar))
        add(n, true);
}

// Makes the form in which titles and queries are compared: letters and digits in lower case, with
// one space for any run of other characters. "Spider-Man: 2!" becomes "spider man 2", and text
// with no letter or digit becomes empty.
QString Catalogue::normalise(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            // A space is only remembered and written when the next letter comes, so none is left
            // at the start or the end.
            if (space && !out.isEmpty())
                out += u' ';
            space = false;
            out += c.toLower();
        } else {
            space = true;
        }
    }
    return out;
}

// Tries the exact key first and falls back to titles that begin with it, at most 20 in list order.
// The fallback also runs when exact matches exist but fail the year or metadata test. List and
// index must belong to the same kind, since the index holds positions in that list.
QList<int> Catalogue::search(const std::vector<Title> &titles, const QHash<QString, QList<int>> &index,
                             const QString &query, int year) const {
    const QString key = normalise(query);
    QList<int> found;
    // An empty key is a prefix of every title and would return the first twenty.
    if (key.isEmpty())
        return found;
    // A year of 0 or less means any year.
    auto accept = [&](int t) { return titles[t].hasMetadata && (year <= 0 || titles[t].year == year); };
    for (int t : index.value(key))
        if (accept(t))
            found.append(t);
    if (found.isEmpty()) {
        for (int t = 0; t < int(titles.size()) && found.size() < 20; ++t)
            if (titles[t].key.startsWith(key) && accept(t))
                found.append(t);
    }
    return found;
}

QList<int> Catalogue::searchMovies(const QString &query, int year) const {
    return search(movieTitles, m_movieIndex, query, year);
}
QList<int> Catalogue::searchSeries(const QString &query, int year) const {
    return search(seriesTitles, m_seriesIndex, query, year);
}

// Ids are positions plus one, so the range test is the whole look-up. The pointer leads into the
// vector and holds only while that is not changed.
const Channel *Catalogue::channel(qint64 id) const {
    return id >= 1 && id <= qint64(channels.size()) ? &channels[id - 1] : nullptr;
}

const Movie *Catalogue::movie(qint64 id) const {
    // A channel id gives a negative index here and so returns null instead of a wrong movie.
    const qint64 i = id - m_firstMovieId;
    return i >= 0 && i < qint64(movies.size()) ? &movies[i] : nullptr;
}

const Series *Catalogue::seriesById(qint64 id) const {
    return id >= 1 && id <= qint64(series.size()) ? &series[id - 1] : nullptr;
}

// Packs series, season and number into one id: series 3, season 2, episode 5 gives 1000000 + 2000
// + 100 + 5 = 1002105. Numbers must stay below 50 and seasons below 20, or ids would run into the
// next season or series.
int Catalogue::episodeId(const Series &s, int season, int number) const {
    return kEpisodeBase + (s.id - 1) * 1000 + season * 50 + number;
}

// Builds the episodes of one season afresh on each call, numbered from 1. A season the series does
// not have gives an empty list.
QList<Episode> Catalogue::episodes(const Series &s, int season) const {
    QList<Episode> out;
    const qsizetype k = s.seasons.indexOf(season);
    if (k < 0)
        return out;
    const Title &t = seriesTitles[s.title];
    for (int n = 1; n <= s.episodeCounts[k]; ++n) {
        Episode e;
        e.id = episodeId(s, season, n);
        // This is the position in the series list, one less than the id.
        e.series = s.id - 1;
        e.season = season;
        e.number = n;
        if (season == 0)
            e.title = t.arabic ? QStringLiteral("حلقة خاصة %1").arg(n)
                               : QStringLiteral("Special %1: Behind the Scenes").arg(n);
        else
            e.title = QStringLiteral("%1 - S%2E%3")
                          .arg(t.name)
                          .arg(season, 2, 10, QChar(u'0'))
                          .arg(n, 2, 10, QChar(u'0'));
        // In a mixed series the even episodes take the other extension: with "mkv" set, episode 1
        // is mkv and episode 2 is mp4.
        e.extension = s.mixedExtensions && n % 2 == 0
                          ? (s.extension == u"mkv" ? QStringLiteral("mp4") : QStringLiteral("mkv"))
                          : s.extension;
        out.append(e);
    }
    return out;
}

// Undoes episodeId(): 1002105 leaves 2105, so series 2105 / 1000 + 1 = 3, then 105 / 50 = 2 for
// the season and 105 % 50 = 5 for the number.
std::optional<Episode> Catalogue::episode(qint64 id) const {
    const qint64 rel = id - kEpisodeBase;
    // Division rounds toward zero, so without this test an id just below the base would resolve to
    // series 1.
    if (rel < 0)
        return std::nullopt;
    const Series *s = seriesById(rel / 1000 + 1);
    if (!s)
        return std::nullopt;
    const int season = int(rel % 1000) / 50, number = int(rel % 50);
    // Going through the real list rejects ids that decode well but name no episode, such as number
    // 0, a season the series lacks or a number past its count.
    for (const Episode &e : episodes(*s, season))
        if (e.number == number)
            return e;
    return std::nullopt;
}
