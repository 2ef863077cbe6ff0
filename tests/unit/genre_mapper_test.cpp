/*
 * Pins down the genre list and the mapping from a provider's category names to the category ids
 * that belong to a genre. One test checks the list's size, its ends and lookup by id. The other
 * turns plain names into categories, looks a genre up and compares the ids that come back, order
 * included.
 */
#include "core/utils/genre_mapper.h"
#include "data/models/category_model.h"

#include <QTest>

class GenreMapperTest : public QObject {
    Q_OBJECT

    static QList<CategoryModel> categories(const QStringList &names) {
        QList<CategoryModel> out;
        // Ids are one-based positions, so a row can name its expected matches by place: "Drama",
        // third in the first row, would come back as "3".
        for (qsizetype i = 0; i < names.size(); ++i)
            out << CategoryModel{QString::number(i + 1), names[i], std::nullopt};
        return out;
    }

private slots:
    void theList() {
        const QList<MasterGenre> &genres = GenreMapper::masterGenres();
        QCOMPARE(genres.size(), 22);
        QCOMPARE(genres.first().id, "action");
        QCOMPARE(genres.last().id, "other");
        QVERIFY(genres.last().keywords.isEmpty());
        for (const MasterGenre &genre : genres) {
            // Keywords must be lower-case in the list, yet "EN | ACTION" is expected to match in
            // the first row below, so the case of a provider's name must not matter.
            for (const QString &keyword : genre.keywords)
                QCOMPARE(keyword, keyword.toLower());
        }
        QCOMPARE(GenreMapper::findMasterGenre("science_fiction")->name, "Science Fiction");
        QCOMPARE(GenreMapper::findMasterGenre("nothing"), nullptr);
    }

    void categoryIds_data() {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("substring, any language, in order")
            << "action" << QStringList{"EN | ACTION", "أفلام أكشن", "Drama"} << QStringList{"1", "2"};
        QTest::newRow("en matches inside words")
            << "english" << QStringList{"Adventure", "Drama"} << QStringList{"1"};
        QTest::newRow("one category, two genres (fantasy)")
            << "fantasy" << QStringList{"خيال علمي"} << QStringList{"1"};
        QTest::newRow("one category, two genres (science fiction)")
            << "science_fiction" << QStringList{"خيال علمي"} << QStringList{"1"};
        QTest::newRow("others has no categories")
            << "other" << QStringList{"Action", "Others"} << QStringList{};
        QTest::newRow("no categories") << "drama" << QStringList{} << QStringList{};
        QTest::newRow("nothing matches") << "western" << QStringList{"Action", "Kids"} << QStringList{};
    }
    void categoryIds() {
        QFETCH(QString, genre);
        QFETCH(QStringList, names);
        QFETCH(QStringList, ids);
        const MasterGenre *master = GenreMapper::findMasterGenre(genre);
        // An unknown id gives a null pointer, so this ends the row before the dereference below.
        QVERIFY(master);
        QCOMPARE(GenreMapper::getProviderCategoryIdsForMaster(*master, categories(names)), ids);
    }
};

QTEST_GUILESS_MAIN(GenreMapperTest)
#include "genre_mapper_test.moc"
