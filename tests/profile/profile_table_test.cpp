// SPDX-License-Identifier: MIT
// How a value is read out of Win.ini: one table of texts and questions, each
// row asked through GetProfileStringA over a file, with LF, CRLF and CR-only
// line ends where the row allows, for a user whose ANSI code page is 1252
// (profile_code_page_test.cpp has the others). Rows were checked against
// Wine's GetPrivateProfileStringA with tests/profile/oracle; the rows where
// Wine slips, where a line is longer than the reader reads exactly, or where
// our answer is UTF-8 and Wine's in the code page, say so.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_reader.h"
#include "profile_test_support.h"
#include "support/pe_writer.h"

namespace gpvi::test {
namespace {

using namespace std::string_view_literals;

enum class Form {
  kAnyLineEnd,  // bytes as written, '\n' replaced by each line end in turn
  kExact,       // bytes exactly as written (the row holds its own CRs)
  kUtf8Mark,    // as kAnyLineEnd, behind a UTF-8 byte-order mark
  kUtf16Le,     // the UTF-8 text as UTF-16LE with its mark, every line end
  kUtf16Be,     // the same, big-endian
};

struct Row {
  const char* name;
  std::string_view ini;
  const char* section = "S";
  const char* key = "Key";
  const char* fallback = "def";
  DWORD capacity = 64;
  std::string_view expected;
  Form form = Form::kAnyLineEnd;
  // Wine's answer, where it differs from ours (for the oracle script only).
  std::optional<std::string_view> wine = std::nullopt;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const std::string kLong(200, 'x');
const std::string kBlankRun(100, ' ');
const std::string kLongQuoted = "[S]\nKey=\"" + kLong + "\"\n";
const std::string kInnerBlankRun = "[S]\nKey=a" + kBlankRun + "b\n";
const std::string kInnerBlankRunExpected = "a" + kBlankRun + "b";
const std::string kTrailingBlankRun = "[S]\nKey=a" + kBlankRun + "\n";
const std::string kBracketKeyLong = "[S]\n[k=" + kLong + "\n";

// Lines around the limit of what the reader reads exactly: "Key=" and the
// value make a line of exactly kLineLimit bytes, or one byte more.
constexpr std::size_t kLimit = profile::kLineLimit;
constexpr DWORD kRoomy = kLimit + 100;
const std::string kFullValue(kLimit - 4, 'v');
const std::string kFullLine = "[S]\nKey=" + kFullValue + "\n";
const std::string kOverValue = kFullValue + "w";
const std::string kOverLine = "[S]\nKey=" + kOverValue + "\n";
const std::string kAfterLongLine = "[S]\nOther=" + std::string(3 * kLimit, 'x') + "\nKey=v\n";
const std::string kEqualsPastLimit = "[S]\nKey" + std::string(kLimit, ' ') + "=far\nKey=v\n";
const std::string kHeaderPastLimit = "[S" + std::string(kLimit, ' ') + "]\nKey=v\n";
const std::string kLongQuotedLine = "[S]\nKey=\"" + std::string(2 * kLimit, 'q') + "\"\n";
const std::string kQuotedStart = "\"" + std::string(129, 'q');
const std::string kQuotedWhole(130, 'q');

// Marked files are decoded 16 KiB at a time: characters of several bytes
// (and UTF-16 surrogate pairs) fall across those reads.
std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}
const std::string kEuros = Repeated("\xE2\x82\xAC", 8000);
const std::string kEurosLine = "[S]\nKey=" + kEuros + "\n";
const std::string kFaces = "a" + Repeated("\xF0\x9F\x98\x80", 5000);
const std::string kFacesLine = "[S]\nKey=" + kFaces + "\n";

// A line longer than the reader reads exactly, cut by it inside "ö": the
// piece of that character goes, the rest is still UTF-8; in a value that is
// Windows-1252 anyway, every byte read counts.
const std::string kCutCharacterValue = std::string(kLimit - 5, 'v') + "\xC3\xB6w";
const std::string kCutCharacterLine = "[S]\nKey=" + kCutCharacterValue + "\n";
const std::string kCutCharacterUtf8(kLimit - 5, 'v');
const std::string kCut1252Value = "\xF6" + std::string(kLimit - 6, 'v') + "\xC3\xB6w";
const std::string kCut1252Line = "[S]\nKey=" + kCut1252Value + "\n";
const std::string kCut1252Answer = "\xC3\xB6" + std::string(kLimit - 6, 'v') + "\xC3\x83";

const Row kRows[] = {
    // Names
    {.name = "PlainValue", .ini = "[S]\nKey=v\n", .expected = "v"},
    {.name = "NamesIgnoreAsciiCase", .ini = "[S]\nKey=v\n", .section = "s", .key = "kEY", .expected = "v"},
    {.name = "NonAsciiLettersKeepCase", .ini = "[\xC4]\nKey=v\n", .section = "\xE4", .expected = "def"},
    {.name = "NonAsciiNameMatchesItself", .ini = "[\xC4]\nKey=v\n", .section = "\xC4", .expected = "v"},
    {.name = "BlanksAroundEverything", .ini = "  [ S ]  \n  Key  =  v  w  \n", .expected = "v  w"},
    {.name = "ArgumentsTrimmed", .ini = "[S]\nKey=v\n", .section = " S\t", .key = "\tKey ", .expected = "v"},
    {.name = "InnerBlanksMustMatch", .ini = "[S]\nK ey=v\n", .key = "K  ey", .expected = "def"},
    {.name = "TrimSetHasVtFfAndCtrlZ", .ini = "[S]\n\x1A\x0B\x0CKey\x1A=\x1Av\x1A\x0B\n", .expected = "v"},
    {.name = "NoBreakSpaceKeptInValue", .ini = "[S]\nKey=a\xA0\n", .expected = "a\xC2\xA0", .wine = "a\xA0"},
    {.name = "NoBreakSpaceKeptInName", .ini = "[S]\n\xA0Key=v\n", .expected = "def"},
    {.name = "EmptyKeyName", .ini = "[S]\n=first\n=second\n", .key = " ", .expected = "first"},
    // Sections
    {.name = "MissingSection", .ini = "[T]\nKey=v\n", .expected = "def"},
    {.name = "MissingKey", .ini = "[S]\nOther=v\n", .expected = "def"},
    {.name = "KeysAboveFirstHeaderAreNameless", .ini = "Key=top\n[S]\nOther=v\n", .expected = "def"},
    {.name = "EmptySectionNameFindsNameless", .ini = "Key=top\n[S]\nKey=v\n", .section = "", .expected = "top"},
    {.name = "EmptySectionNameIsOnlyTheTop", .ini = "[S]\nKey=v\n[]\nKey=w\n", .section = "", .expected = "def"},
    {.name = "NextHeaderEndsSection", .ini = "[S]\nA=1\n[T]\nKey=2\n", .expected = "def"},
    {.name = "OnlyFirstSameNamedSection", .ini = "[S]\nA=1\n[s]\nKey=2\n", .expected = "def"},
    {.name = "SectionFoundAfterOthers", .ini = "[A]\nKey=1\n[B]\nKey=2\n[S]\nKey=3\n", .expected = "3"},
    {.name = "HeaderNameUpToLastBracket", .ini = "[S]]x\nKey=v\n", .section = "S]", .expected = "v"},
    {.name = "HeaderNotCutAtFirstBracket", .ini = "[S]]x\nKey=v\n", .expected = "def"},
    {.name = "BracketInsideALineOpensNothing", .ini = "[T]\nk=[S]\nKey=w\n \t[S]\nKey=v\n", .expected = "v"},
    {.name = "TextAfterHeaderIgnored", .ini = "[S] junk ; x\nKey=v\n", .expected = "v"},
    {.name = "BracketWithoutCloseStartsNothing", .ini = "[S]\n[T\nKey=w\n", .expected = "w"},
    {.name = "BracketWithoutCloseIsAKey", .ini = "[S]\n[abc=val\n", .key = "[ABC", .expected = "val"},
    {.name = "BracketLineWithCloseIsAHeader", .ini = "[S]\n[abc=val]x\n", .key = "[abc", .expected = "def"},
    {.name = "BracketKeyLongValue", .ini = kBracketKeyLong, .key = "[k", .capacity = 131, .expected = std::string_view(kLong).substr(0, 130)},
    // Keys and values
    {.name = "NoInlineComments", .ini = "[S]\nKey = C:\\Q ; note = x # y\n", .expected = "C:\\Q ; note = x # y"},
    {.name = "CommentLineIsNotTheKey", .ini = "[S]\n;Key=v\n", .expected = "def"},
    {.name = "CommentLineIsAnOddKey", .ini = "[S]\n;Key=v\n", .key = ";Key", .expected = "v"},
    {.name = "FirstKeyWins", .ini = "[S]\nKey=first\nKEY=second\n", .expected = "first"},
    {.name = "KeyWithoutEqualsHidesLater", .ini = "[S]\nKey\nKey=late\n", .expected = "def"},
    {.name = "EmptyValueIsNotDefault", .ini = "[S]\nKey=\n", .expected = ""},
    {.name = "BlankValueIsEmpty", .ini = "[S]\nKey=  \t \n", .expected = ""},
    {.name = "LastLineWithoutLineEnd", .ini = "[S]\nKey=v", .expected = "v"},
    {.name = "CrEndsLineInsideValue", .ini = "[S]\nKey=a\rb\n", .expected = "a", .form = Form::kExact},
    {.name = "MixedLineEnds", .ini = "[S]\rA=1\r\n\rKey=y\n", .expected = "y", .form = Form::kExact},
    // Quotes
    {.name = "DoubleQuotesStripped", .ini = "[S]\nKey=\" in \"\n", .expected = " in "},
    {.name = "SingleQuotesStripped", .ini = "[S]\nKey='ab'\n", .expected = "ab"},
    {.name = "QuotesAfterTrim", .ini = "[S]\nKey= \"x\"  \n", .expected = "x"},
    {.name = "EmptyQuotes", .ini = "[S]\nKey=\"\"\n", .expected = ""},
    {.name = "LoneQuoteKept", .ini = "[S]\nKey=\"\n", .expected = "\""},
    {.name = "MixedQuotesKept", .ini = "[S]\nKey='ab\"\n", .expected = "'ab\""},
    {.name = "InnerQuotesKept", .ini = "[S]\nKey=\"a\"b\"\n", .expected = "a\"b"},
    {.name = "QuotedThenMoreKept", .ini = "[S]\nKey=\"x\" rest\n", .expected = "\"x\" rest"},
    // NUL bytes
    {.name = "NulEndsValue", .ini = "[S]\nKey=v\0junk\n"sv, .expected = "v"},
    {.name = "NulFirstInValue", .ini = "[S]\nKey=\0v\n"sv, .expected = ""},
    {.name = "NulKeepsBlanksBeforeIt", .ini = "[S]\nKey= \"abc\" \0 junk  \n"sv, .expected = "\"abc\" "},
    {.name = "NulEndsName", .ini = "[S]\nKey\0junk=val\n"sv, .expected = "val"},
    {.name = "NulNameWithoutEquals", .ini = "[S]\nKey\0junk\nKey=late\n"sv, .expected = "def"},
    {.name = "NulAfterBlanksInName", .ini = "[S]\nKey  \0x=v\n"sv, .expected = "def"},
    {.name = "NulEndsHeaderName", .ini = "[S\0junk]\nKey=v\n"sv, .expected = "v"},
    {.name = "NulAfterBlanksInHeader", .ini = "[ S \0 junk]\nKey=v\n"sv, .expected = "def"},
    {.name = "NulBeforeHeader", .ini = "\0[S]\nKey=v\n"sv, .expected = "def"},
    // Capacity: count and cut in bytes
    {.name = "CutToCapacity", .ini = "[S]\nKey=abcdef\n", .capacity = 4, .expected = "abc"},
    {.name = "CapacityOne", .ini = "[S]\nKey=abcdef\n", .capacity = 1, .expected = ""},
    {.name = "CapacityZero", .ini = "[S]\nKey=abcdef\n", .capacity = 0, .expected = ""},
    {.name = "ExactFit", .ini = "[S]\nKey=abcdef\n", .capacity = 7, .expected = "abcdef"},
    // Wine loses one more byte when a quoted value fills the buffer.
    {.name = "QuotedExactFit", .ini = "[S]\nKey=\"abcdef\"\n", .capacity = 7, .expected = "abcdef", .wine = "abcde"},
    {.name = "QuotedCut", .ini = "[S]\nKey=\"abcdef\"\n", .capacity = 6, .expected = "abcde"},
    {.name = "QuotedLongCut", .ini = kLongQuoted, .capacity = 131, .expected = std::string_view(kLong).substr(0, 130)},
    // Wine cuts bytes; our answer is UTF-8 and is cut where a character starts.
    {.name = "CutInsideUtf8Character", .ini = "[S]\nKey=abc\xE2\x82\xAC\n", .capacity = 6, .expected = "abc", .wine = "abc\xE2\x82"},
    {.name = "LongInnerBlankRun", .ini = kInnerBlankRun, .capacity = 131, .expected = kInnerBlankRunExpected},
    {.name = "LongInnerBlankRunCut", .ini = kInnerBlankRun, .capacity = 51, .expected = std::string_view(kInnerBlankRunExpected).substr(0, 50)},
    {.name = "LongTrailingBlankRun", .ini = kTrailingBlankRun, .capacity = 131, .expected = "a"},
    // The default text
    {.name = "DefaultTrailingSpacesDropped", .ini = "", .fallback = "def   ", .expected = "def"},
    {.name = "DefaultOtherBlanksKept", .ini = "", .fallback = "  def\t ", .expected = "  def\t"},
    // Wine keeps one space here; Windows documents dropping them all.
    {.name = "DefaultAllSpaces", .ini = "", .fallback = "    ", .expected = "", .wine = " "},
    {.name = "DefaultQuotesStripped", .ini = "", .fallback = "\"quoted\"", .expected = "quoted"},
    {.name = "DefaultNull", .ini = "[S]\nKey=v\n", .key = "Other", .fallback = nullptr, .expected = ""},
    {.name = "DefaultCut", .ini = "", .fallback = "abcdef", .capacity = 4, .expected = "abc"},
    {.name = "DefaultNotUsedWhenFound", .ini = "[S]\nKey=v\n", .fallback = "'q'", .expected = "v"},
    // Names left null: Windows would list names; we give the default.
    {.name = "NullSection", .ini = "[S]\nKey=v\n", .section = nullptr, .expected = "def"},
    {.name = "NullKey", .ini = "[S]\nKey=v\n", .key = nullptr, .expected = "def"},
    // Without a byte-order mark the answer is UTF-8 too: a value that is
    // well-formed UTF-8 as it stands, any other read in the ANSI code page
    // (1252 here), as installers write it. Wine answers the file's bytes.
    {.name = "InstallerPathInWindows1252", .ini = "[Quorvel Install]\nInstallDirectory=C:\\Program Files (x86)\\Quorvel Systems\\Gr\xF6\xDF" "e\n", .section = "Quorvel Install", .key = "InstallDirectory", .capacity = 131, .expected = "C:\\Program Files (x86)\\Quorvel Systems\\Gr\xC3\xB6\xC3\x9F" "e", .wine = "C:\\Program Files (x86)\\Quorvel Systems\\Gr\xF6\xDF" "e"},
    {.name = "InstallerPunctuationInWindows1252", .ini = "[S]\nKey=Lizenz: M\xFCller GmbH \x97 Z\xFCrich, \x84Pano\x93 8.1\n", .capacity = 131, .expected = "Lizenz: M\xC3\xBCller GmbH \xE2\x80\x94 Z\xC3\xBCrich, \xE2\x80\x9EPano\xE2\x80\x9C 8.1", .wine = "Lizenz: M\xFCller GmbH \x97 Z\xFCrich, \x84Pano\x93 8.1"},
    // The euro sign, bytes the code page leaves undefined (their C1 control),
    // letters of 0x8A and 0x9F, the no-break space and the last byte.
    {.name = "Windows1252HighBytes", .ini = "[S]\nKey=\x80\x81\x8A\x8D\x8F\x90\x9D\x9F\xA0\xFF\n", .expected = "\xE2\x82\xAC\xC2\x81\xC5\xA0\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xB8\xC2\xA0\xC3\xBF", .wine = "\x80\x81\x8A\x8D\x8F\x90\x9D\x9F\xA0\xFF"},
    {.name = "Utf8StaysAsWritten", .ini = "[S]\nKey=Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x94 \xF0\x9F\x98\x80\n", .expected = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x94 \xF0\x9F\x98\x80"},
    // One byte that is no UTF-8 makes the whole value Windows-1252.
    {.name = "MixedValueIsWindows1252", .ini = "[S]\nKey=M\xC3\xBCller \xFC\n", .expected = "M\xC3\x83\xC2\xBCller \xC3\xBC", .wine = "M\xC3\xBCller \xFC"},
    // A surrogate's bytes and an overlong form look like UTF-8 and are not.
    {.name = "SurrogateAndOverlongAreWindows1252", .ini = "[S]\nKey=\xED\xA0\x80 \xC0\xAF\n", .expected = "\xC3\xAD\xC2\xA0\xE2\x82\xAC \xC3\x80\xC2\xAF", .wine = "\xED\xA0\x80 \xC0\xAF"},
    // Each value is read by itself, whatever the others in the file are.
    {.name = "Utf8ValueBelowAWindows1252One", .ini = "[S]\nA=Gr\xF6\xDF" "e\nKey=Gr\xC3\xB6\xC3\x9F" "e\n", .expected = "Gr\xC3\xB6\xC3\x9F" "e"},
    {.name = "Windows1252ValueAboveAUtf8One", .ini = "[S]\nKey=Gr\xF6\xDF" "e\nB=Gr\xC3\xB6\xC3\x9F" "e\n", .expected = "Gr\xC3\xB6\xC3\x9F" "e", .wine = "Gr\xF6\xDF" "e"},
    {.name = "QuotedWindows1252", .ini = "[S]\nKey=\"Gr\xF6\xDF" "e\"\n", .expected = "Gr\xC3\xB6\xC3\x9F" "e", .wine = "Gr\xF6\xDF" "e"},
    // What follows a NUL is lost before the value is looked at.
    {.name = "BytesAfterANulDoNotDecide", .ini = "[S]\nKey=\xC3\xBC\0\xFC\n"sv, .expected = "\xC3\xBC"},
    // The whole value decides, also what does not fit the buffer.
    {.name = "BytesPastTheBufferDecide", .ini = "[S]\nKey=\xC3\xBC\xFC\n", .capacity = 3, .expected = "\xC3\x83\xC2\xBC", .wine = "\xC3\xBC"},
    // The capacity counts bytes as Windows does, of the code page; each
    // character comes back whole, in as many bytes of UTF-8 as it takes.
    {.name = "Windows1252CutAtTheCapacity", .ini = "[S]\nKey=Gr\xF6\xDF" "e\n", .capacity = 4, .expected = "Gr\xC3\xB6", .wine = "Gr\xF6"},
    {.name = "Windows1252FillsTheCapacity", .ini = "[S]\nKey=Gr\xF6\xDF" "e\n", .capacity = 5, .expected = "Gr\xC3\xB6\xC3\x9F", .wine = "Gr\xF6\xDF"},
    {.name = "Windows1252OneByteThreeHere", .ini = "[S]\nKey=a\x80" "b\n", .capacity = 3, .expected = "a\xE2\x82\xAC", .wine = "a\x80"},
    // A value that is UTF-8 counts its own bytes, cut where a character starts.
    {.name = "Utf8CutInsideFourBytes", .ini = "[S]\nKey=a\xF0\x9F\x98\x80\n", .capacity = 5, .expected = "a", .wine = "a\xF0\x9F\x98"},
    {.name = "LineCutInsideACharacterStaysUtf8", .ini = kCutCharacterLine, .capacity = kRoomy, .expected = kCutCharacterUtf8, .wine = kCutCharacterValue},
    {.name = "LineCutInWindows1252KeepsEveryByte", .ini = kCut1252Line, .capacity = kRoomy, .expected = kCut1252Answer, .wine = kCut1252Value},
    // Byte-order marks: the decoded text is UTF-8, cut where the code page's
    // form of it is: each character counts the bytes Windows writes for it,
    // '?' for one the code page lacks (U+8868 here), two for one past
    // U+FFFF. Wine cuts that last one's two UTF-16 units apart.
    {.name = "Utf8MarkCountsTheCodePage", .ini = "[S]\nKey=abc\xE2\x82\xAC" "d\n", .capacity = 5, .expected = "abc\xE2\x82\xAC", .form = Form::kUtf8Mark, .wine = "abc\x80"},
    {.name = "Utf16CountsTheCodePage", .ini = "[S]\nKey=Gr\xC3\xB6\xC3\x9F" "e\n", .capacity = 4, .expected = "Gr\xC3\xB6", .form = Form::kUtf16Le, .wine = "Gr\xF6"},
    {.name = "Utf16OutsideTheCodePage", .ini = "[S]\nKey=ab\xE8\xA1\xA8" "c\n", .capacity = 4, .expected = "ab\xE8\xA1\xA8", .form = Form::kUtf16Le, .wine = "ab?"},
    {.name = "Utf16PastUffffCut", .ini = "[S]\nKey=ab\xF0\x9F\x98\x80" "c\n", .capacity = 4, .expected = "ab", .form = Form::kUtf16Le, .wine = "ab?"},
    {.name = "Utf16PastUffffFits", .ini = "[S]\nKey=ab\xF0\x9F\x98\x80" "c\n", .capacity = 5, .expected = "ab\xF0\x9F\x98\x80", .form = Form::kUtf16Le, .wine = "ab??"},
    // Byte-order marks
    {.name = "Utf8MarkValidTextUnchanged", .ini = "[S]\nKey=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBB\xBF\n", .expected = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBB\xBF", .form = Form::kUtf8Mark},
    // Behind a UTF-8 mark, each broken piece of UTF-8 is one U+FFFD (EF BF BD)
    // where Wine's decoder breaks it: bytes that begin nothing; a first
    // continuation that shows an overlong form, a surrogate or a value past
    // U+10FFFF (taken into the piece); a sequence that other bytes cut short.
    {.name = "Utf8MarkStrayBytesReplaced", .ini = "[S]\nKey=a\x80\xBF" "b\xC0\xAF" "c\xF5\xFF" "d\n", .expected = "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD" "d", .form = Form::kUtf8Mark},
    {.name = "Utf8MarkBrokenAtFirstContinuation", .ini = "[S]\nKey=a\xE0\x80\xAF" "b\xED\xA0\x80" "c\xF0\x8F\xBF" "d\xF4\x90\x80" "e\n", .expected = "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD" "d\xEF\xBF\xBD\xEF\xBF\xBD" "e", .form = Form::kUtf8Mark},
    {.name = "Utf8MarkCutShortReplaced", .ini = "[S]\nKey=a\xE2\x82" "b\xF0\x9F\x98" "c\xC3\n", .expected = "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD", .form = Form::kUtf8Mark},
    // Wine also drops whatever follows a lead cut short by the end of the
    // file ("a" + F0 41 gives "a" + U+FFFD); here the bytes after it are read
    // as what they are.
    {.name = "Utf8MarkCutByEndOfFile", .ini = "\xEF\xBB\xBF[S]\r\nKey=a\xF0\x9F", .expected = "a\xEF\xBF\xBD", .form = Form::kExact},
    {.name = "Utf8MarkLeadBeforeEndOfFileKeepsText", .ini = "\xEF\xBB\xBF[S]\r\nKey=a\xF0" "bc", .expected = "a\xEF\xBF\xBD" "bc", .form = Form::kExact},
    {.name = "Utf16Le", .ini = "[s]\nKey = \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" \n", .expected = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", .form = Form::kUtf16Le},
    {.name = "Utf16Be", .ini = "[S]\nA=1\n[T]\nKey=\xC3\xA9\n", .section = "t", .expected = "\xC3\xA9", .form = Form::kUtf16Be},
    {.name = "Utf16LoneHighSurrogate", .ini = "\xFF\xFE[\0S\0]\0\n\0K\0=\0a\0\0\xD8" "b\0\n\0"sv, .key = "K", .expected = "a\xEF\xBF\xBD" "b", .form = Form::kExact},
    {.name = "Utf16LoneLowSurrogate", .ini = "\xFE\xFF\0[\0S\0]\0\n\0K\0=\xDC\0\0z"sv, .key = "K", .expected = "\xEF\xBF\xBDz", .form = Form::kExact},
    {.name = "Utf16HighSurrogateAtEnd", .ini = "\xFF\xFE[\0S\0]\0\n\0K\0=\0a\0\0\xD8"sv, .key = "K", .expected = "a\xEF\xBF\xBD", .form = Form::kExact},
    {.name = "Utf16OddLastByteIsReplaced", .ini = "\xFF\xFE[\0S\0]\0\n\0K\0=\0a\0b"sv, .key = "K", .expected = "a\xEF\xBF\xBD", .form = Form::kExact},
    {.name = "Utf16WithoutMarkNotRead", .ini = "[\0S\0]\0\n\0K\0=\0v\0"sv, .key = "K", .expected = "def", .form = Form::kExact},
    {.name = "HalfUtf8MarkIsText", .ini = "\xEF\xBB[S]\nKey=v\n", .expected = "def"},
    {.name = "MarkInsideHeaderIsText", .ini = "[\xEF\xBB\xBFS]\nKey=v\n", .expected = "def"},
    {.name = "ShortFileLikeMark", .ini = "\xFF", .expected = "def"},
    {.name = "Utf8CharactersAcrossReads", .ini = kEurosLine, .capacity = kRoomy, .expected = kEuros, .form = Form::kUtf8Mark},
    {.name = "Utf16PairsAcrossReads", .ini = kFacesLine, .capacity = kRoomy, .expected = kFaces, .form = Form::kUtf16Le},
    // Long lines: up to kLineLimit bytes a line is read exactly; of a longer
    // one only its first kLineLimit bytes, the rest skipped to its line end.
    // Wine reads every line whole.
    {.name = "LineOfTheLimitReadWhole", .ini = kFullLine, .capacity = kRoomy, .expected = kFullValue},
    {.name = "LineOfTheLimitReadWholeUtf8", .ini = kFullLine, .capacity = kRoomy, .expected = kFullValue, .form = Form::kUtf8Mark},
    {.name = "LineOfTheLimitReadWholeUtf16", .ini = kFullLine, .capacity = kRoomy, .expected = kFullValue, .form = Form::kUtf16Le},
    {.name = "LongerLineCutAtTheLimit", .ini = kOverLine, .capacity = kRoomy, .expected = kFullValue, .wine = kOverValue},
    {.name = "LongerLineCutAtTheLimitUtf16", .ini = kOverLine, .capacity = kRoomy, .expected = kFullValue, .form = Form::kUtf16Be, .wine = kOverValue},
    {.name = "LineAfterALongLineRead", .ini = kAfterLongLine, .expected = "v"},
    // A name or a header that runs past the limit names nothing.
    {.name = "EqualsPastTheLimitNamesNothing", .ini = kEqualsPastLimit, .expected = "v", .wine = "far"},
    {.name = "HeaderPastTheLimitStartsNothing", .ini = kHeaderPastLimit, .expected = "def", .wine = "v"},
    // The closing quote lies past the limit, so the opening one stays.
    {.name = "QuotedLongLineKeepsItsQuote", .ini = kLongQuotedLine, .capacity = 131, .expected = kQuotedStart, .wine = kQuotedWhole},
};

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

// The text behind its byte-order mark, each unit in the given byte order.
std::string EncodeUtf16(const std::string& text, bool littleEndian) {
  std::string out;
  for (const char16_t unit : u"\uFEFF" + Utf16(text)) {
    const auto hi = static_cast<char>(unit >> 8);
    const auto lo = static_cast<char>(unit & 0xFF);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
  }
  return out;
}

// Every file the row stands for.
std::vector<std::pair<std::string, std::string>> Variants(const Row& row) {
  if (row.form == Form::kExact) return {{"as written", std::string(row.ini)}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [label, end] : {std::pair{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}}) {
    const std::string text = WithLineEnds(row.ini, end);
    switch (row.form) {
      case Form::kUtf8Mark:
        files.emplace_back(label, "\xEF\xBB\xBF" + text);
        break;
      case Form::kUtf16Le:
        files.emplace_back(label, EncodeUtf16(text, true));
        break;
      case Form::kUtf16Be:
        files.emplace_back(label, EncodeUtf16(text, false));
        break;
      default:
        files.emplace_back(label, text);
        break;
    }
  }
  return files;
}

class ProfileTable : public testing::TestWithParam<Row> {};

TEST_P(ProfileTable, ReadsAsWindowsDoes) {
  const Row& row = GetParam();
  // A U.S. English user's: the ANSI code page is 1252.
  const ScopedEnv locale("LC_ALL", "C");
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  const ScopedEnv wininiVariable("WININI", file.string());
  const std::string expected(row.expected);
  for (const auto& [label, text] : Variants(row)) {
    SCOPED_TRACE(label);
    WriteText(file, text);
    const Answer answer = Profile(row.section, row.key, row.fallback, row.capacity);
    EXPECT_EQ(answer.text, expected);
    EXPECT_EQ(answer.count, expected.size());
  }
}

// The text is read through a buffer of a few bytes over kLineLimit: a
// header, the blanks before it, a key line or a line end that straddles
// the buffer's first edge is read as anywhere else.
TEST(ProfileBuffer, LinesAcrossTheBufferEdge) {
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  const ScopedEnv winini("WININI", file.string());
  constexpr std::size_t kEdge = kLimit + 4;
  for (std::size_t shift = 0; shift < 20; ++shift) {
    // The line that answers starts 14 bytes before the edge at shift 0 and
    // 5 bytes past it at shift 19.
    const std::string filler = "k=" + std::string(kEdge - 14 - 7 + shift, 'x') + "\n";
    const std::string outside = "[T]\n" + filler + "  [S]\nKey=value\n";
    const std::string inside = "[S]\n" + filler + "  Key = value\n";
    for (const std::string& text : {outside, inside}) {
      for (const auto& [label, bytes] :
           Variants({.name = "edge", .ini = text, .expected = "value"})) {
        SCOPED_TRACE(label + ", shift " + std::to_string(shift));
        WriteText(file, bytes);
        EXPECT_EQ(Profile("S", "Key", "def").text, "value");
      }
    }
  }
  WriteText(file, EncodeUtf16("[T]\n" + std::string(kEdge - 3, 'x') + "\n[S]\nKey=value\n", true));
  EXPECT_EQ(Profile("S", "Key", "def").text, "value");
}

// A file up to kSmallFileLimit bytes is read whole from the stack, a longer
// one through the line buffer: files either side of that size, marked ones
// whose every broken byte grows to three, read alike.
TEST(ProfileBuffer, FilesEitherSideOfTheSmallFileLimit) {
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  const ScopedEnv winini("WININI", file.string());
  const std::string tail = "\n[S]\nKey=\xFF\xFEv\n";
  const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBDv";
  for (std::size_t size = profile::kSmallFileLimit - 2; size <= profile::kSmallFileLimit + 2;
       ++size) {
    SCOPED_TRACE(size);
    const std::size_t filler = size - 3 - 6 - tail.size();
    WriteText(file, "\xEF\xBB\xBF[T]\nk=" + std::string(filler, '\xFF') + tail);
    ASSERT_EQ(std::filesystem::file_size(file), size);
    EXPECT_EQ(Profile("S", "Key", "def").text, replaced);
    const std::string plain = "[T]\nk=" + std::string(size - 6 - tail.size(), 'x') + tail;
    WriteText(file, plain);
    EXPECT_EQ(Profile("S", "Key", "def").text, "\xC3\xBF\xC3\xBEv");  // Windows-1252
    WriteText(file, EncodeUtf16("[T]\nk=" + std::string((size - 2) / 2 - 6 - 11, 'x') +
                                    "\n[S]\nKey=v\n",
                                true));
    EXPECT_EQ(Profile("S", "Key", "def").text, "v");
  }
}

// Not a check: with GPVI_PROFILE_ORACLE_DIR set, writes every row as files
// for tests/profile/oracle/compare-profile.sh, which asks Wine.
TEST(ProfileOracle, WriteCases) {
  const char* dir = std::getenv("GPVI_PROFILE_ORACLE_DIR");
  if (dir == nullptr) GTEST_SKIP() << "GPVI_PROFILE_ORACLE_DIR not set";
  int index = 0;
  for (const Row& row : kRows) {
    for (const auto& [label, text] : Variants(row)) {
      WriteOracleCase(dir, "C.UTF-8", index++, text, row.section, row.key, row.fallback,
                      row.capacity, std::string(row.name) + " " + label,
                      std::string(row.wine.value_or(row.expected)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace gpvi::test
