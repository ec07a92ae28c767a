// Which file the window shows and when, driven without Qt: requests, ticks and the worker's
// answers go in, questions and verdicts come out.

#include "app/showDecider.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using Kind = FileQuestion::Kind;
using Verdict = ShowDecider::Verdict;
using Origin = ShowDecider::Origin;

NMBStringRef path(const char* text) { return NMBStringFromFileSystemPath(text); }

FileStamp stamp(uint64_t size, int64_t modified = 1)
{
    FileStamp s;
    s.regular = true;
    s.inode = 7;
    s.size = size;
    s.modified = modified;
    return s;
}

FileStamp missing()
{
    FileStamp s;
    s.error = ENOENT;
    return s;
}

FileAnswer answer(const FileStamp& before) { return FileAnswer{before, before, false, false}; }

// The decider with the questions it sent, as a worker would receive them.
struct Decider {
    ShowDecider decider;
    std::vector<FileQuestion> sent;

    void take()
    {
        while (std::optional<FileQuestion> question = decider.takeQuestion()) sent.push_back(*question);
    }
    const FileQuestion& request(const char* file, int64_t now = 0, Origin origin = Origin::request)
    {
        decider.request(path(file), origin, false, now);
        take();
        return sent.back();
    }
    void tick(int64_t now)
    {
        decider.tick(now);
        take();
    }
    Verdict answer(const FileQuestion& question, const FileAnswer& found, int64_t now = 0)
    {
        const Verdict verdict = decider.answered(question.id, found, now);
        take();
        return verdict;
    }
    // Shows a file: requested and read.
    void show(const char* file, const FileStamp& found, int64_t now = 0)
    {
        const FileQuestion question = request(file, now);
        ASSERT_EQ(answer(question, ::answer(found), now), Verdict::show);
    }
};

TEST(ShowDecider, ARequestIsReadAndTheSameFileAgainOnlyLooked)
{
    Decider d;
    const FileQuestion read = d.request("/music/a.flac");
    EXPECT_EQ(read.kind, Kind::read);
    EXPECT_FALSE(read.unlessStamp);
    EXPECT_EQ(d.answer(read, answer(stamp(100))), Verdict::show);
    EXPECT_EQ(d.decider.shownPath(), path("/music/a.flac"));

    // Asked again, the worker may stop at the stat when nothing changed.
    const FileQuestion again = d.request("/music/a.flac");
    ASSERT_TRUE(again.unlessStamp);
    EXPECT_EQ(*again.unlessStamp, stamp(100));
    FileAnswer same = answer(stamp(100));
    same.unchanged = true;
    EXPECT_EQ(d.answer(again, same), Verdict::unchanged);

    // Changed since: shown anew.
    const FileQuestion saved = d.request("/music/a.flac");
    EXPECT_EQ(d.answer(saved, answer(stamp(120, 2))), Verdict::show);
    EXPECT_EQ(d.decider.shownStamp(), stamp(120, 2));
}

TEST(ShowDecider, OnlyTheLastOfManyRequestsCounts)
{
    Decider d;
    // A burst of requests while the first read is open: each replaces the one before.
    d.request("/slow/first.mp3");
    for (int i = 0; i < 20000; ++i)
        d.decider.request(path(("/music/" + std::to_string(i) + ".mp3").c_str()), Origin::request, false, 0);
    d.decider.request(path("/music/last.mp3"), Origin::request, false, 0);
    d.take();
    EXPECT_LE(d.sent.size(), ShowDecider::kMaxOpenQuestions);
    // The worker answers in order; every answer but the last request's is stale.
    std::vector<NMBStringRef> shown;
    for (size_t answered = 0; answered < d.sent.size(); ++answered) {
        const FileQuestion question = d.sent[answered];
        if (d.answer(question, answer(stamp(1))) == Verdict::show) shown.push_back(question.path);
    }
    EXPECT_LE(d.sent.size(), ShowDecider::kMaxOpenQuestions + 1);
    EXPECT_EQ(shown, std::vector<NMBStringRef>{path("/music/last.mp3")});
    EXPECT_EQ(d.decider.shownPath(), path("/music/last.mp3"));
}

TEST(ShowDecider, OneQuestionIsOpenPerFile)
{
    Decider d;
    const FileQuestion first = d.request("/music/a.flac");
    d.decider.request(path("/music/a.flac"), Origin::request, true, 0);
    d.take();
    ASSERT_EQ(d.sent.size(), 1U) << "a second question about a file whose first is open";
    // The first answer is older than the last request: dropped, and the file is asked again.
    EXPECT_EQ(d.answer(first, answer(stamp(1))), Verdict::dropped);
    ASSERT_EQ(d.sent.size(), 2U);
    EXPECT_EQ(d.sent[1].path, path("/music/a.flac"));
    EXPECT_EQ(d.answer(d.sent[1], answer(stamp(1))), Verdict::show);
}

TEST(ShowDecider, TicksLookAtTheFileShown)
{
    Decider d;
    d.tick(0);
    EXPECT_TRUE(d.sent.empty()) << "nothing shown, nothing to look at";
    d.show("/music/a.flac", stamp(100));
    d.sent.clear();

    d.tick(200);
    ASSERT_EQ(d.sent.size(), 1U);
    const FileQuestion look = d.sent.back();
    EXPECT_EQ(look.kind, Kind::look);
    // No second look while the first is open, however many ticks pass.
    d.tick(400);
    d.tick(600);
    EXPECT_EQ(d.sent.size(), 1U);
    EXPECT_EQ(d.answer(look, answer(stamp(100)), 600), Verdict::unchanged);

    // Gone: said once, and what was read stays.
    d.tick(800);
    EXPECT_EQ(d.answer(d.sent.back(), answer(missing()), 800), Verdict::gone);
    d.tick(1000);
    EXPECT_EQ(d.answer(d.sent.back(), answer(missing()), 1000), Verdict::unchanged);
    EXPECT_EQ(d.decider.shownPath(), path("/music/a.flac"));

    // Back, or saved by a tag editor: read again, whatever was shown.
    d.tick(1200);
    EXPECT_EQ(d.answer(d.sent.back(), answer(stamp(130, 5)), 1200), Verdict::reread);
    const FileQuestion reread = d.sent.back();
    EXPECT_EQ(reread.kind, Kind::read);
    EXPECT_FALSE(reread.unlessStamp);
    EXPECT_EQ(d.answer(reread, answer(stamp(130, 5)), 1210), Verdict::show);
}

TEST(ShowDecider, ALookMadeStaleByARequestIsDropped)
{
    Decider d;
    d.show("/music/a.flac", stamp(100));
    d.tick(200);
    const FileQuestion look = d.sent.back();
    const FileQuestion next = d.request("/music/b.flac", 250);
    // The old file changed, but another one is on its way: no reread of the old one.
    EXPECT_EQ(d.answer(look, answer(stamp(999, 9)), 300), Verdict::dropped);
    EXPECT_EQ(d.sent.back().id, next.id);
    EXPECT_EQ(d.answer(next, answer(stamp(5)), 310), Verdict::show);
    EXPECT_EQ(d.decider.shownPath(), path("/music/b.flac"));
}

TEST(ShowDecider, AStallIsSaidForTheFileThatMatters)
{
    Decider d;
    d.show("/nfs/a.flac", stamp(100));
    d.tick(0);
    EXPECT_TRUE(d.decider.waitingFor(ShowDecider::kWaitingAfterMilliseconds - 1).isNull());
    EXPECT_EQ(d.decider.waitingFor(ShowDecider::kWaitingAfterMilliseconds), path("/nfs/a.flac"));

    // Another file requested: its disk is the one that matters now.
    const FileQuestion next = d.request("/local/b.flac", 1500);
    EXPECT_TRUE(d.decider.waitingFor(2000).isNull());
    EXPECT_EQ(d.decider.waitingFor(2500), path("/local/b.flac"));
    EXPECT_EQ(d.answer(next, answer(stamp(1)), 2600), Verdict::show);
    EXPECT_TRUE(d.decider.waitingFor(4000).isNull()) << "the stuck look is about a file no longer shown";
}

TEST(ShowDecider, StalledDisksTakeAtMostTheOpenQuestionsAllowed)
{
    Decider d;
    std::vector<FileQuestion> stuck;
    for (size_t i = 0; i < ShowDecider::kMaxOpenQuestions; ++i)
        stuck.push_back(d.request(("/dead/" + std::to_string(i) + ".mp3").c_str()));
    d.decider.request(path("/music/wanted.mp3"), Origin::request, false, 0);
    d.take();
    EXPECT_EQ(d.sent.size(), ShowDecider::kMaxOpenQuestions) << "a question beyond the cap";
    // One stuck question comes back: the wanted file goes out at once.
    EXPECT_EQ(d.answer(stuck.front(), answer(missing())), Verdict::dropped);
    ASSERT_EQ(d.sent.size(), ShowDecider::kMaxOpenQuestions + 1);
    EXPECT_EQ(d.sent.back().path, path("/music/wanted.mp3"));
}

TEST(ShowDecider, AFolderFromASourceIsRefusedAndOneRequestedIsShown)
{
    FileStamp folder;
    folder.folder = true;
    Decider d;
    d.show("/music/a.flac", stamp(100));
    const FileQuestion copied = d.request("/music/Album", 0, Origin::source);
    EXPECT_EQ(d.answer(copied, answer(folder)), Verdict::folderRefused);
    EXPECT_EQ(d.decider.shownPath(), path("/music/a.flac"));
    const FileQuestion opened = d.request("/music/Album", 0, Origin::request);
    EXPECT_EQ(d.answer(opened, answer(folder)), Verdict::show);
}

struct WritingCase {
    const char* name;
    FileAnswer found;
    bool expected;
};

class StillBeingWritten : public ::testing::TestWithParam<WritingCase> { };

TEST_P(StillBeingWritten, IsSaidOfWhatTheReadFound)
{
    Decider d;
    const FileQuestion read = d.request("/rec/live.flac");
    EXPECT_EQ(d.answer(read, GetParam().found), Verdict::show);
    EXPECT_EQ(d.decider.stillBeingWritten(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Reads, StillBeingWritten,
    ::testing::Values(WritingCase{"whole", FileAnswer{stamp(100), stamp(100), false, false}, false},
        WritingCase{"grewWhileRead", FileAnswer{stamp(100), stamp(180, 2), false, false}, true},
        WritingCase{"lessThanTheHeadersPromise", FileAnswer{stamp(100), stamp(100), true, false}, true}),
    [](const ::testing::TestParamInfo<WritingCase>& param) { return std::string(param.param.name); });

TEST(ShowDecider, AFileThatKeepsChangingIsStillBeingWritten)
{
    Decider d;
    d.show("/rec/live.flac", stamp(100));
    const auto lookAndRead = [&d](const FileStamp& now, int64_t at) {
        d.tick(at);
        const Verdict verdict = d.answer(d.sent.back(), answer(now), at);
        if (verdict == Verdict::reread) d.answer(d.sent.back(), answer(now), at + 10);
        return verdict;
    };
    // One save, as a tag editor makes it: no warning.
    EXPECT_EQ(lookAndRead(stamp(110, 2), 200), Verdict::reread);
    EXPECT_FALSE(d.decider.stillBeingWritten());
    // Growing again soon after: a recorder or a copy still at work.
    EXPECT_EQ(lookAndRead(stamp(190, 3), 400), Verdict::reread);
    EXPECT_TRUE(d.decider.stillBeingWritten());
    EXPECT_EQ(lookAndRead(stamp(190, 3), 600), Verdict::unchanged);
    EXPECT_TRUE(d.decider.stillBeingWritten()) << "a short pause is no end";
    EXPECT_EQ(lookAndRead(stamp(190, 3), 400 + ShowDecider::kStillWritingMilliseconds + 1), Verdict::unchanged);
    EXPECT_FALSE(d.decider.stillBeingWritten());
}

}  // namespace
