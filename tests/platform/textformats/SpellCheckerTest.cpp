/*
 * Checks the shared spell checker against the system English hunspell dictionary. It covers
 * mapping language codes to dictionary names, single-word checks, and range searches with a start
 * offset, wrap-around and a word count. A checker pointed at a folder without dictionaries must
 * find nothing. Four threads then use the shared instance at once.
 */
#include "platform/text/SpellChecker.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace orvane::platform;

TEST(SpellChecker, EnglishDictionary)
{
    const SpellChecker &checker = SpellChecker::shared();
    ASSERT_TRUE(checker.availableLanguages().contains(QStringLiteral("en_US")))
        << "hunspell-en-us provides /usr/share/hunspell/en_US.dic";
    // Both a bare language and a hyphenated region resolve to the underscore dictionary name; a
    // one-letter code or an unknown language resolves to an empty string.
    EXPECT_EQ(checker.dictionaryFor(QStringLiteral("en")), QStringLiteral("en_US"));
    EXPECT_EQ(checker.dictionaryFor(QStringLiteral("en-US")), QStringLiteral("en_US"));
    EXPECT_EQ(checker.dictionaryFor(QStringLiteral("e")), QString());
    EXPECT_EQ(checker.dictionaryFor(QStringLiteral("xx")), QString());

    EXPECT_TRUE(checker.isCorrectlySpelled(QStringLiteral("example"), QStringLiteral("en")));
    // A word split by a hyphen and a run-together pair both count as misspelled.
    EXPECT_FALSE(checker.isCorrectlySpelled(QStringLiteral("exam-ple"), QStringLiteral("en")));
    EXPECT_FALSE(checker.isCorrectlySpelled(QStringLiteral("wellknown"), QStringLiteral("en")));
    EXPECT_TRUE(checker.isCorrectlySpelled(QStringLiteral("don’t"), QStringLiteral("en")));
    // With no dictionary for the language the word is reported as not correct rather than correct.
    EXPECT_FALSE(checker.isCorrectlySpelled(QStringLiteral("example"), QStringLiteral("xx")));

    // The two checks the hyphen repair makes.
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("example"), 0, QStringLiteral("en")), NotFoundRange);
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("well- known"), 0, QStringLiteral("en")), NotFoundRange);
    // In "exam- ple", "exam" passes and the miss is "ple" at offset 6, length 3, whereas "well-
    // known" has none.
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("exam- ple"), 0, QStringLiteral("en")), (Range{6, 3}));
    int64_t words = 0;
    // The search starts at offset 2, so the first miss is "qwzx" at {2, 4} and the later "xqzw" is
    // never reached.
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("a qwzx b 2024 xqzw"), 2, QStringLiteral("en_US"), false, &words),
              (Range{2, 4}));
    EXPECT_EQ(words, 1);
    // Starting at 4, past the only misspelling, wrap-around restarts from 0 and finds "qwzx".
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("qwzx fine"), 4, QStringLiteral("en"), true), (Range{0, 4}))
        << "wrap searches from the start";
    // A start of 9 lies beyond the four-character text, so nothing is found.
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("qwzx"), 9, QStringLiteral("en")), NotFoundRange);
}

TEST(SpellChecker, NoDictionariesAndThreads)
{
    // The only search folder does not exist: no languages, and a check finds no misspelling
    // instead of flagging every word.
    SpellChecker empty(QStringList{QStringLiteral("/nonexistent")});
    EXPECT_TRUE(empty.availableLanguages().isEmpty());
    EXPECT_EQ(empty.checkSpelling(QStringLiteral("qwzx"), 0, QStringLiteral("en")), NotFoundRange);

    std::atomic<int> wrong{0};
    std::vector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        // Each of four threads runs 200 checks on the shared instance; any false result bumps the
        // atomic counter.
        threads.push_back(QThread::create([&] {
            for (int i = 0; i < 200; ++i)
                if (!SpellChecker::shared().isCorrectlySpelled(QStringLiteral("example"), QStringLiteral("en")))
                    ++wrong;
        }));
        threads.back()->start();
    }
    // Each thread is waited for before it is deleted, since a QThread must not be destroyed while
    // it runs.
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(wrong, 0);
}
