// ScoreFileTest: reading music files: every statement of a good file, and the first mistake of a
// broken one reported with its file and line.
#include "content/music/ScoreFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds music text to the parser and compares the resulting score, or the start of the error, with
// values worked out by hand. This text is the good file: it uses each kind of statement, and its
// line numbers count, because a part remembers the line it came from. The other tests break a
// small valid file in one place or leave something out. ParseScore takes the text and the name to
// use in messages, so only the last test goes to a path.
const char* kGood = R"(# a comment line
track Test Song
tempo 132.5
meter 3
seed 42
key F# dorian
loop
instrument 1 81 volume=90 pan=20 reverb=5   # lead
instrument 10 1
chords verse Am F#m7 Bbmaj7
chords end Esus4 D5 Cdim G7 Csus2 Em
form verse*2 end
form verse
part 1 melody A4 6 x-x|x.. vel=70 bars=2-5 phrase=3
part 10 drum 36 3 X.g
part 1 tones C4 3 0-2
part 1 chord 48 1 x
)";

TEST(ScoreFileTest, ReadsEveryStatementOfAGoodFile) {
    auto score = music::ParseScore(kGood, "good.txt");
    ASSERT_TRUE(score) << score.error();
    EXPECT_EQ(score->name, "Test Song");
    EXPECT_DOUBLE_EQ(score->tempo, 132.5);
    EXPECT_EQ(score->beatsPerBar, 3);
    EXPECT_EQ(score->seed, 42u);
    // Notes count in semitones from C: F is 5 and the sharp makes it 6. The scale below holds the
    // steps of the mode above that root.
    EXPECT_EQ(score->keyRoot, 6);
    EXPECT_EQ(score->scale, (std::vector<int>{0, 2, 3, 5, 7, 9, 10}));
    EXPECT_TRUE(score->loop);

    ASSERT_EQ(score->instruments.size(), 2u);
    // The program is kept as written in the file, counted from 1.
    EXPECT_EQ(score->instruments[0].program, 81);
    EXPECT_EQ(score->instruments[0].volume, 90);
    EXPECT_EQ(score->instruments[0].pan, 20);
    EXPECT_EQ(score->instruments[0].reverb, 5);
    EXPECT_EQ(score->instruments[1].channel, 10);
    EXPECT_EQ(score->instruments[1].volume, 100) << "unset options keep their defaults";

    // verse*2 end verse: 3 + 3 + 6 + 3 bars, in that order.
    ASSERT_EQ(score->bars.size(), 15u);
    // The root is the chord's note alone, A = 9, and the intervals are semitones above it: a minor
    // chord is 0, 3, 7, and m7 adds 10.
    EXPECT_EQ(score->bars[0].root, 9);
    EXPECT_EQ(score->bars[0].intervals, (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(score->bars[1].root, 6);
    EXPECT_EQ(score->bars[1].intervals, (std::vector<int>{0, 3, 7, 10}));
    // Bb is B = 11 lowered by one.
    EXPECT_EQ(score->bars[2].root, 10);
    EXPECT_EQ(score->bars[2].intervals, (std::vector<int>{0, 4, 7, 11}));
    EXPECT_EQ(score->bars[3].root, 9) << "the verse again";
    // In file order: Esus4, D5, Cdim, G7, Csus2 and Em. D5 is a bare fifth and so has only two
    // notes.
    const std::vector<std::vector<int>> ending = {{0, 5, 7},     {0, 7},    {0, 3, 6},
                                                  {0, 4, 7, 10}, {0, 2, 7}, {0, 3, 7}};
    // Two verses of 3 bars fill indexes 0 to 5, so the ending takes 6 to 11. The message counts
    // bars from 1, hence 7 + i.
    for (size_t i = 0; i < ending.size(); ++i)
        EXPECT_EQ(score->bars[6 + i].intervals, ending[i]) << "bar " << 7 + i;
    // 3 + 3 + 6 = 12, the first bar of the verse added by the second form line: form lines append
    // to each other.
    EXPECT_EQ(score->bars[12].root, 9);

    ASSERT_EQ(score->parts.size(), 4u);
    const music::Part& melody = score->parts[0];
    EXPECT_EQ(melody.kind, music::PartKind::Melody);
    // With C4 at 60, A4 lies 9 semitones higher, at 69.
    EXPECT_EQ(melody.pitch, 69);
    EXPECT_EQ(melody.stepsPerBar, 6);
    EXPECT_EQ(melody.pattern, "x-xx..") << "bar separators dropped";
    EXPECT_EQ(melody.velocity, 70);
    EXPECT_EQ(melody.firstBar, 2);
    EXPECT_EQ(melody.lastBar, 5);
    EXPECT_EQ(melody.phrase, 3);
    EXPECT_EQ(melody.line, 14);
    EXPECT_EQ(score->parts[1].kind, music::PartKind::Drum);
    EXPECT_EQ(score->parts[1].pitch, 36);
    EXPECT_EQ(score->parts[1].lastBar, 0) << "to the end";
    EXPECT_EQ(score->parts[2].kind, music::PartKind::Tones);
    EXPECT_EQ(score->parts[2].pitch, 60) << "C4 is middle C";
    EXPECT_EQ(score->parts[3].kind, music::PartKind::Chord);
    // A pitch may also be a plain number, which is taken as it is.
    EXPECT_EQ(score->parts[3].pitch, 48);

    // Seconds: 15 bars of 3 beats at 132.5 per minute.
    EXPECT_NEAR(score->Seconds(), 15 * 3 * 60.0 / 132.5, 1e-9);
}

// A good minimal file with one line replaced: the message names the file, the line and the fault.
TEST(ScoreFileTest, TheFirstMistakeIsReportedWithItsLine) {
    const std::string head =
        "track T\n"         // 1
        "instrument 1 1\n"  // 2
        "chords a Am\n";    // 3
    const std::string tail = "form a\npart 1 chord C4 1 x\n";
    struct Case {
        std::string line;  // becomes line 4
        std::string expected;
    };
    // Some cases probe limits. C10 would be 12 * 11 = 132, above the highest MIDI note, 127. The
    // longer octave numbers and 1e999 do not fit their number types and must give the ordinary
    // range message. Five times a*999 makes 4995 bars, over the limit of 4096, while four would
    // still fit with 3996. The pattern x.x has 3 steps where a bar needs 4.
    const Case cases[] = {
        {"tempo fast", "bad.txt:4: tempo must be 40..300"},
        {"tempo 500", "bad.txt:4: tempo must be 40..300"},
        {"meter 1", "bad.txt:4: meter must be a whole number in 2..12"},
        {"key H minor", "bad.txt:4: unknown key note 'H'"},
        {"key A blues", "bad.txt:4: unknown mode 'blues'"},
        {"tune 3", "bad.txt:4: unknown statement 'tune'"},
        {"instrument 17 1", "bad.txt:4: channel must be a whole number in 1..16"},
        {"instrument 2 0", "bad.txt:4: program must be a whole number in 1..128"},
        {"instrument 1 5", "bad.txt:4: channel 1 has an instrument already"},
        {"instrument 2 5 loud=3", "bad.txt:4: unknown option 'loud=3'"},
        {"chords b Am Hm", "bad.txt:4: unknown chord 'Hm'"},
        {"chords b Amaj9", "bad.txt:4: unknown chord 'Amaj9'"},
        {"chords a C", "bad.txt:4: chords 'a' are declared twice"},
        {"form zz", "bad.txt:4: form names chords 'zz'"},
        {"form a*0", "bad.txt:4: repeat count must be"},
        {"part 2 chord C4 1 x", "bad.txt:4: channel 2 has no instrument"},
        {"part 1 strum C4 1 x", "bad.txt:4: unknown part kind 'strum'"},
        {"part 1 chord H4 1 x", "bad.txt:4: pitch must be a note"},
        {"part 1 chord 200 1 x", "bad.txt:4: pitch must be a note"},
        {"part 1 chord C2147483647 1 x", "bad.txt:4: pitch must be a note"},
        {"part 1 chord C10 1 x", "bad.txt:4: pitch must be a note"},
        {"part 1 chord C99999999999 1 x", "bad.txt:4: pitch must be a note"},
        {"form a*999 a*999 a*999 a*999 a*999", "bad.txt:4: the form has more than 4096 bars"},
        {"tempo 1e999", "bad.txt:4: tempo must be 40..300"},
        {"part 1 drum 36 4 x.o.", "bad.txt:4: pattern has 'o'; a drum part takes"},
        {"part 1 tones C4 4 01x2", "bad.txt:4: pattern has 'x'; a tones part takes"},
        {"part 1 melody C4 4 x.x", "bad.txt:4: pattern has 3 steps, not a whole number"},
        {"part 1 chord C4 1 x bars=3", "bad.txt:4: bars must be A-B"},
        {"part 1 chord C4 1 x bars=5-2", "bad.txt:4: last bar must be"},
        {"part 1 chord C4 1 x vel=0", "bad.txt:4: vel must be"},
        {"part 1 chord C4", "bad.txt:4: 'part' takes: part <channel>"},
        {"loop now", "bad.txt:4: 'loop' takes: loop"},
    };
    for (const Case& c : cases) {
        auto score = music::ParseScore(head + c.line + "\n" + tail, "bad.txt");
        ASSERT_FALSE(score) << c.line;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and the table may leave out the rest of a message.
        EXPECT_EQ(score.error().rfind(c.expected, 0), 0u) << c.line << "\n  got: " << score.error();
    }
}

TEST(ScoreFileTest, AHugeBadWordIsCutInTheMessage) {
    // 1 << 20 nines make a word of 1048576 bytes. The message must stay short, yet still show how
    // the word begins and how long it was.
    const std::string text = "track T\ntempo " + std::string(1 << 20, '9') + "\n";
    const auto score = music::ParseScore(text, "bad.txt");
    ASSERT_FALSE(score);
    EXPECT_LT(score.error().size(), 200u);
    EXPECT_NE(score.error().find("999...' (1048576 bytes)"), std::string::npos) << score.error();
}

TEST(ScoreFileTest, WhatIsMissingAtTheEndNamesTheLineThatNeedsIt) {
    struct Case {
        std::string text, expected;
    };
    // What is missing has no line of its own, so the last line of the text is named: 4, 2 and 4 in
    // the first three cases. The final case has a blank line at the end, yet reports 5, where the
    // part stands. Its bars=3- is open at the end, and the form has only the two bars of a.
    const Case cases[] = {
        {"instrument 1 1\nchords a C\nform a\npart 1 chord C4 1 x\n", "f.txt:4: no 'track"},
        {"track T\ninstrument 1 1\n", "f.txt:2: no 'form' line"},
        {"track T\ninstrument 1 1\nchords a C\nform a\n", "f.txt:4: no 'part' line"},
        // The part starts after the form's last bar: the part's own line is named.
        {"track T\ninstrument 1 1\nchords a C C\nform a\npart 1 chord C4 1 x bars=3-\n\n",
         "f.txt:5: the part starts at bar 3 but the form (line 4) has 2 bars"},
    };
    for (const Case& c : cases) {
        auto score = music::ParseScore(c.text, "f.txt");
        ASSERT_FALSE(score) << c.text;
        EXPECT_EQ(score.error().rfind(c.expected, 0), 0u) << score.error();
    }
}

TEST(ScoreFileTest, AMissingFileIsNamed) {
    std::string text;
    // Nothing could be read, so the message has the path and the system's reason but no line
    // number.
    auto score = music::LoadScore("/nonexistent/octaroll/song.txt", text);
    ASSERT_FALSE(score);
    EXPECT_EQ(
        score.error(),
        "/nonexistent/octaroll/song.txt: cannot read the note file (No such file or directory)");
}

}  // namespace
