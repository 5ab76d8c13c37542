#include "proxylist/list_file.h"

#include "core/encoding.h"
#include "fakes/memory_settings_store.h"
#include "proxylist/list_test_support.h"
#include "proxylist/proxy_credentials.h"

namespace quillet {
namespace {

using testing::ListFixture;

class ListFileTest : public ListFixture {
 protected:
  void Load(const std::string& http = "") {
    fields.fields.servers[0] = http;
    LoadList(Window(), fields);
  }
  MemoryProxyFields fields;
};

TEST(ParseProxyLine, acceptsFullFormsAndRejectsEarlyOrMissingColonsAndOverlongLines) {
  EXPECT_EQ(ParseProxyLine("\t|name.example.org:1\t|c\t|\t|\t|OK|Y|5|1;2|extra").fields.size(), 9u);
  EXPECT_EQ(ParseProxyLine("    ").error, "Error in Proxy List file:\n    ");
  EXPECT_EQ(ParseProxyLine("ab:80|||||||").error, "Error in Proxy List file:\nab:80|||||||");
  EXPECT_EQ(ParseProxyLine("\t|a:1").error, "Error in Proxy List file:\n|a:1") << "position 3";
  EXPECT_TRUE(ParseProxyLine("|abc:1||||||||").error.empty()) << "bar counts: colon at 5";
  EXPECT_EQ(ParseProxyLine("1.2.3.4:80|x\t|y").error,
            "Error in Proxy List file:\n1.2.3.4:80\tx\ty");
  std::string longest(kMaxListLineBytes - 5, 'a');
  EXPECT_TRUE(ParseProxyLine("ab.c:" + longest).error.empty());
  std::string error = ParseProxyLine("ab.c:" + longest + "a").error;
  EXPECT_EQ(error, "Error in Proxy List file:\nab.c:" + std::string(195, 'a') +
                       "...\n(the line is longer than 65536 characters)");
}

// host:port puts an address into Server IP, a name into Server Name; "scheme://host:port" names
// the protocol too. A bad one, or a line whose cells (trimmed as a save writes them) would not
// read back, stops loading with a reason.
TEST(ParseProxyLine, readsShortFormsOrSaysWhyALineCannotBeRead) {
  struct Case {
    const char *line, *protocol, *ip, *name, *reason;
  };
  const char* kPort = "the port must be a number from 1 to 65535";
  const char* kFour = "the address needs four characters before its \":\"";
  const Case kCases[] = {
      {"10.1.2.3:80", "", "10.1.2.3:80", "", ""},
      {"proxy.example.com:8080", "", "", "proxy.example.com:8080", ""},
      {"socks5://127.0.1.14:1080", "socks5", "127.0.1.14:1080", "", ""},
      {" SOCKS4a://proxy.test:1 ", "socks4a", "", "proxy.test:1", ""},
      {"http://127.0.1.11:8888", "", "127.0.1.11:8888", "", ""},
      {"https://proxy.test:443", "https", "", "proxy.test:443", ""},
      {"socks5://", "", "", "", "host:port expected after \"://\""},
      {"socks9://proxy.test:1", "", "", "", "unknown proxy protocol \"socks9\""},
      {"socks5://proxy.test:", "", "", "", kPort},
      {"socks5://proxy.test:70000", "", "", "", kPort},
      {"socks4://ab:1", "", "", "", kFour},
      {"|||||||||:", "", "", "", kFour},
      {"    ab:1|||||||||", "", "", "", kFour},
      {"    'x:1|||||||||", "", "", "", "a proxy line cannot begin with \"'\""},
  };
  for (const Case& c : kCases) {
    ParsedLine parsed = ParseProxyLine(c.line);
    std::string reason = *c.reason ? std::string("\n(") + c.reason + ")" : "";
    EXPECT_EQ(parsed.error,
              reason.empty() ? "" : "Error in Proxy List file:\n" + (c.line + reason));
    EXPECT_EQ(parsed.fields.size(), reason.empty() ? 9u : 0u) << c.line;
    parsed.fields.resize(9);
    EXPECT_EQ(parsed.protocol + "|" + parsed.fields[0] + "|" + parsed.fields[1],
              std::string(c.protocol) + "|" + c.ip + "|" + c.name);
  }
}

TEST_F(ListFileTest, loadsRowsCommentsTypesAndAcceptsAnyLineEnding) {
  WriteList(
      "' first\r\n1.2.3.4:80\n\r\nproxy.example.com:8080\r' second\r\n"
      "\t|host.web.de:3128\t|note\t|2024\t|x\t|OK\t|n\t|12\t|12;14\t\r\n");
  Load();
  ASSERT_EQ(list.Rows(), 4);
  EXPECT_EQ(list.Text(1, kColServerIp) + "|" + list.Text(2, kColServerName) + "|" +
                list.Text(2, kColType) + "|" + list.Text(3, kColType) + "|" +
                list.Text(3, kColComment) + "|" + list.ListHeader,
            "     1.2.3.4:80|proxy.example.com:8080|COM|DE|note|' first\r\n' second\r\n");
  EXPECT_TRUE(!settings.ListDirty && ui.messages.empty() && ui.pointer() == PointerShape::Default);
}

// Col gives a row its colours ("fore;back"), a Status other than OK the failure background, and
// Secure an OK row its picture.
TEST_F(ListFileTest, colStatusAndSecureCellsPaintEachLoadedRow) {
  const Color fail = list.FailColor, none = kSystemWindowBackground;
  const struct {
    const char* line;
    Color fore, back;
    CellPicture picture;
  } kRows[] = {
      {"1.2.3.4:80", kSystemWindowText, none, CellPicture::None},
      {"1.2.3.4:80||||||||;14", PaletteColor(0), PaletteColor(14), CellPicture::None},
      {"1.2.3.4:80||||||||12", PaletteColor(12), PaletteColor(0), CellPicture::None},
      {"1.2.3.4:80||||||||9;", PaletteColor(9), PaletteColor(0), CellPicture::None},
      {"1.2.3.4:80|||||--|||12;14", PaletteColor(12), fail, CellPicture::None},
      {"1.2.3.4:80|||||403|||", PaletteColor(0), fail, CellPicture::None},
      {"1.2.3.4:80|||||  |||;14", PaletteColor(0), PaletteColor(14), CellPicture::None},
      {"1.2.3.4:80|||||ok|||;14", PaletteColor(0), PaletteColor(14), CellPicture::None},
      {"1.2.3.4:80|||||OK|y||", kSystemWindowText, none, CellPicture::OK},
      {"1.2.3.4:80|||||ok|n||", kSystemWindowText, none, CellPicture::No},
      {"1.2.3.4:80|||||--|Y||", PaletteColor(0), fail, CellPicture::None},
  };
  std::string text;
  for (const auto& row : kRows) text += row.line + std::string("\r\n");
  WriteList(text);
  Load();
  ASSERT_EQ(list.Rows(), int(std::size(kRows)) + 1) << ui.last_message();
  for (int row = 1; row <= int(std::size(kRows)); ++row) {
    const auto& want = kRows[row - 1];
    EXPECT_EQ(std::make_tuple(list.Row(row).fore[kColCol], list.Row(row).back[kColServerIp],
                              list.Row(row).pictures[kColServerIp]),
              std::make_tuple(want.fore, want.back, want.picture))
        << want.line;
  }
}

TEST_F(ListFileTest, aBadLineStopsLoadingButKeepsTheRowsBeforeIt) {
  std::string junk("\x01\xff\xfe\0zz", 6);
  WriteList("1.2.3.4:80\r\n2.3.4.5:81\r\n" + junk + "\r\n3.4.5.6:82\r\n");
  settings.ListDirty = true;
  Load();
  EXPECT_EQ(list.Rows(), 3);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error in Proxy List file:\n" + DecodeWindows1252(junk));
  EXPECT_TRUE(ui.messages[0].icon == MessageIcon::Error && !settings.ListDirty &&
              ui.pointer() == PointerShape::Default);
}

TEST_F(ListFileTest, longAndNonUtf8LinesSurviveARoundTripByteForByte) {
  std::string comment(60000, 'x');
  comment[10] = '\xe9';
  WriteList("' \xe4\xf6\xfc\r\n\t|name.ex\xe9\xe9\xe9:80\t|" + comment +
            "\t|\t|\t|\t|\t|\t|\t\r\n");
  Load();
  ASSERT_EQ(list.Rows(), 2);
  EXPECT_EQ(list.Text(1, kColComment), DecodeWindows1252(comment)) << "shown as Windows-1252";
  ASSERT_TRUE(GridExport(Window()));
  EXPECT_EQ(ReadList(), "' \xe4\xf6\xfc\r\n\r\n\t|name.ex\xe9\xe9\xe9:80\t|" + comment +
                            "\t|\t|\xe9\xe9\xe9\t|\t|\t|\t|\t\r\n");
  // A character that code page has no byte for: the file becomes UTF-8 rather than lose it.
  list.SetText(1, kColComment, "\xd0\xb6 \xe2\x82\xac");
  ASSERT_TRUE(GridExport(Window()));
  EXPECT_EQ(ReadList(),
            "' \xc3\xa4\xc3\xb6\xc3\xbc\r\n\r\n\t|name.ex\xc3\xa9\xc3\xa9\xc3\xa9:80\t|\xd0\xb6 "
            "\xe2\x82\xac\t|\t|\xc3\xa9\xc3\xa9\xc3\xa9\t|\t|\t|\t|\t\r\n");
}

TEST_F(ListFileTest, saveThenLoadGivesTheSameGridAndDropsDelRows) {
  WriteList(
      "'c\r\n\r\n1.2.3.4:80\r\n  |n.example.net:81|  spaced  |v|x|--|y|3|;14\r\n"
      "|gone.example.com:1||||||||\r\n");
  Load();
  list.SetText(3, kColType, "del");
  ASSERT_TRUE(GridExport(Window()));
  std::string saved = ReadList();
  EXPECT_EQ(saved,
            "'c\r\n\r\n1.2.3.4:80\t|\t|\t|\t|\t|\t|\t|\t|\t\r\n"
            "\t|n.example.net:81\t|spaced\t|v\t|NET\t|--\t|y\t|3\t|;14\t\r\n");
  Load();
  EXPECT_EQ(list.Rows(), 3);
  ASSERT_TRUE(GridExport(Window()));
  EXPECT_EQ(ReadList(), saved);
}

// A tenth field naming a protocol stays with its row; any other tenth field goes, as before. A
// user name and password, in any form pasted, go into an eleventh field. Short forms are saved
// in the full form, as plain short forms are.
TEST_F(ListFileTest, protocolsAndCredentialsRoundTripAndOtherTenthFieldsAreDropped) {
  const std::string empty8 = "\t|\t|\t|\t|\t|\t|\t|\t|";
  std::string saved = "\r\n1.2.3.4:1080\t|\t|\t|\t|\t|OK\t|Y\t|3\t|\t|socks5\t\r\n" +
                      ("5.6.7.8:80" + empty8 + "\t\r\n") +
                      ("127.0.1.15:1081" + empty8 + "\t|socks4\t\r\n") +
                      ("127.0.1.16:8080" + empty8 + "\t|\t|al%7Cice:p%20w\t\r\n") +
                      ("127.0.1.17:3128" + empty8 + "\t|\t|bob:pa:ss\t\r\n") +
                      ("127.0.1.18:1080" + empty8 + "\t|socks5\t|c%3Aarol:x\t\r\n");
  WriteList(
      "1.2.3.4:1080|||||OK|Y|3||SOCKS5\r\n5.6.7.8:80|||||||||gopher\r\n"
      "socks4://127.0.1.15:1081\r\nhttp://al%7Cice:p%20w@127.0.1.16:8080\r\n"
      "127.0.1.17:3128:bob:pa:ss\r\nsocks5://c%3aarol:x@127.0.1.18:1080\r\n");
  for (int round = 0; round < 2; ++round) {
    Load();
    EXPECT_EQ(list.Row(1).protocol() + list.Row(6).protocol(), "socks5socks5");
    EXPECT_EQ(list.Row(4).user() + "|" + list.Row(4).password() + "|" + list.Row(6).user(),
              "al|ice|p w|c:arol");
    ASSERT_TRUE(GridExport(Window()));
    EXPECT_EQ(ReadList(), saved);
  }
  // What people read of such a proxy (the watch's notifications) leaves the password out.
  EXPECT_EQ(WithoutPassword("al:pw@h:1") + " " + WithoutPassword("h:1:al:pw") + " " +
                WithoutPassword("h:1"),
            "al@h:1 al@h:1 h:1");
}

TEST_F(ListFileTest, theLaterRowMatchingTheBrowserProxyIsSelectedAndScrolledTo) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "10.0.0." + std::to_string(i) + ":80\r\n";
  text += "|name.example.com:80||||||||\r\n";
  WriteList(text);  // scrolled to the row: QuilletFormTest.load_fillsTheWindowInOrder
  Load("NAME.example.com:80");
  EXPECT_EQ(list.TopRow, 61);
  Load("");
  EXPECT_EQ(list.TopRow, 0) << "no browser proxy marks no row";
  for (int i = 62; i <= 40000; ++i)
    text += "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ":80\r\n";
  WriteList(text);
  Load("10.1.156.64:80");
  EXPECT_EQ(list.TopRow, 40000) << "row numbers past 16 bits";
}

// A list above 1 GiB is refused in one sentence, without reading it.
TEST_F(ListFileTest, aMissingUnreadableOrHugeFileIsReportedAndTheListStaysEmpty) {
  Load();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("F18"), std::string::npos);
  WriteList("1.2.3.4:80\r\n");
  std::filesystem::resize_file(settings.ListFile, kMaxListFileBytes + 1);  // sparse: no disk
  Load();
  EXPECT_EQ(list.Rows(), 1);
  EXPECT_EQ(ui.last_message(), "The list file '" + settings.ListFile + "' is larger than 1 GiB.");
  settings.ListFile.clear();
  Load();
  EXPECT_EQ(ui.messages.size(), 2u) << "no list file: an empty list without a message";
}

TEST_F(ListFileTest, aFailedSaveSaysSoKeepsTheChangesFlagAndLeavesNoTemporaryFile) {
  WriteList("1.2.3.4:80\r\n");
  Load();
  list.SetText(1, kColComment, "changed");
  settings.ListDirty = true;
  // A folder in the list file's place cannot be replaced by a file, whoever runs the test.
  settings.ListFile = (folder / "taken").string();
  std::filesystem::create_directory(settings.ListFile);
  SaveListCommand(Window());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("F19"), std::string::npos);
  EXPECT_TRUE(ui.messages[0].icon == MessageIcon::Error && settings.ListDirty &&
              list.Text(1, kColComment) == "changed");
  EXPECT_EQ(ui.pointer(), PointerShape::Default) << "the report gives the pointer back";
  EXPECT_TRUE(std::filesystem::is_directory(settings.ListFile));
  EXPECT_EQ(FilesInFolder(), 2u) << "only list.txt and the folder in the list's place";
  ui.message_answers = {MessageAnswer::Yes};
  EXPECT_FALSE(ConfirmSaveList(Window())) << "a failed save in the prompt keeps the window";
}

TEST_F(ListFileTest, reloadReadsTheSettingAndEndsOnAMissingFile) {
  testing::MemorySettingsStore store;
  store.Save(keys::kListFile, "gone.txt");
  EXPECT_EQ(ReloadCommand(Window(), store, folder.string(), fields), ReloadOutcome::EndProgram);
  EXPECT_EQ(ui.last_message(),
            "Required List File '" + (folder / "gone.txt").string() + "' is missing");
}

}  // namespace
}  // namespace quillet
