// The spell-check page against a scripted engine (suggestion scores, caching, lexicon filtering,
// failures and session clean-up) and against the Hunspell dictionary with custom words.
#include <memory>

#include "pages/messages/SpellCheck.h"
#include "tests/spell/SpellWorld.h"
#include "tests/support/Golden.h"

namespace {

using Problem = CScriptedSpellEngine::Problem;

// Tests the page with an engine whose answers are set beforehand. A test fills in the engine's
// problems, suggestions or failure results, sends a form through Check, then reads the page's
// answer from the world's XML and what the page asked for from the engine's records. Test and page
// share one engine object through SetEngine, so a test that replaces the engine has to install the
// new one before the next Check.
class SpellCheckPage : public ::testing::Test {
protected:
    SpellCheckPage() : engine(std::make_shared<CScriptedSpellEngine>()) {
        spell::SetEngine(engine);
        s.w.As(2, false, "Dana");
    }

    // Runs the page on text; "" or the failure's code and text.
    std::string Check(const std::string& form) {
        BeginForm(s.w, "/spellcheck.orv", form);
        PageEntry_t entry;
        return ServePage<CSpellCheck>(s.w.request, entry);
    }

    SpellWorld s;
    std::shared_ptr<CScriptedSpellEngine> engine;
};

TEST_F(SpellCheckPage, ReportsProblemsWithScoredSuggestionsOnceEach) {
    // Offsets count bytes in the decoded text: Teh at 0, the at 4, wrold at 8 and 14. The engine
    // reports what it is told to, so a single "the" can be given as a doubled word.
    engine->problems = {{0, "Teh", spell::kMisspelled},
                        {4, "the", spell::kDoubledWord},
                        {8, "wrold", spell::kMisspelled},
                        {14, "wrold", spell::kMisspelled}};
    // The scores are unsorted and put 74 beside 75, and one suggestion contains an apostrophe and
    // double quotes. The golden answer thus settles what the page does with close scores, with
    // their order and with quotes inside an attribute.
    engine->suggestions["Teh"] = {{"The", 90}, {"Tea", 75}, {"Ted", 74}, {"Tech", 80}};
    engine->suggestions["wrold"] = {{"world", 95}, {"it's \"x\"", 80}};
    engine->wordCount = 5;
    ASSERT_EQ(Check("BODYTEXT=Teh+the+wrold+wrold+x&ishtml=1"), "");
    ExpectGolden(s.w.Xml(), "spell/spellcheck-problems");
    // The suggester is asked once per distinct word; at most four are asked for.
    EXPECT_EQ(engine->suggested, (std::vector<std::string>{"Teh", "wrold"}));
    EXPECT_EQ(engine->options[spell::kOptHtml], 1u);
    EXPECT_EQ(engine->options[0x40000], 1u);
    // The comparison covers the order too: the .tlx file is opened before the .clx file.
    EXPECT_EQ(engine->opened, (std::vector<std::string>{"/srv/orv/bin/spellcheck/ssceam.tlx",
                                                        "/srv/orv/bin/spellcheck/ssceam2.clx"}));
    EXPECT_EQ(engine->openSessions, 0);
}

TEST_F(SpellCheckPage, CustomWordsOfTheAgentAndSharedListAreIgnoredInAnyCase) {
    // Agent 2 is the one signed in and 0 is the shared list, so those two words are accepted. The
    // word of agent 3 must still be reported. Text and stored words differ in case on purpose.
    s.w.Exec({"INSERT INTO CustomDictionary (AgentID,Word) VALUES (2,'Zorblax')",
              "INSERT INTO CustomDictionary (AgentID,Word) VALUES (0,'quendel')",
              "INSERT INTO CustomDictionary (AgentID,Word) VALUES (3,'frimble')"});
    engine->problems = {{0, "ZORBLAX", 1}, {8, "Quendel", 1}, {16, "frimble", 1}};
    ASSERT_EQ(Check("BODYTEXT=ZORBLAX+Quendel+frimble&ishtml=0"), "");
    const std::string xml = s.w.Xml();
    EXPECT_EQ(xml.find("ZORBLAX"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Quendel"), std::string::npos) << xml;
    // No suggestions are scripted for this word, so its element has no children and closes itself.
    EXPECT_NE(xml.find("<misspelled_word word=\"frimble\"/>"), std::string::npos) << xml;
    EXPECT_EQ(engine->options[spell::kOptHtml], 0u);
}

// A message is written around names: the agent's own and, for a ticket he may read, its
// contacts' names and the words of their addresses. Another ticket's names are refused to him.
TEST_F(SpellCheckPage, NamesOfTheAgentAndOfTheTicketsContactsAreNoMistakes) {
    s.w.Exec(
        {"INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
         "(2,'dana','Dana Quillfeather',1,0,0)",
         "INSERT INTO Contacts (ContactID,Name,IsDeleted,OwnerID,DefaultEmailAddressID) "
         "VALUES (10,'Farid',0,0,100)",
         "INSERT INTO Contacts (ContactID,Name,IsDeleted,OwnerID,DefaultEmailAddressID) "
         "VALUES (11,'Olzhas',1,0,0)",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue) VALUES (100,10,0,1,'farid.haddad@qandil.example')",
         "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
         "IsDeleted,LockedBy,TicketCategoryID) VALUES (50,2,1,0,'Order',3,0,0,1)",
         "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (1,50,10)",
         "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (2,50,11)"});
    // The flag decides whether ticket 50 may be read: with false, the same request is refused at
    // the end of this test.
    s.w.As(2, true, "dana");
    const std::vector<Problem> problems = {{0, "Quillfeather", 1}, {13, "Farid", 1},
                                           {19, "Haddad", 1},      {26, "qandil", 1},
                                           {33, "Olzhas", 1},      {40, "zorbix", 1}};
    engine->problems = problems;
    // The scripted problems do not depend on the text, so filler is enough. Its 60 characters
    // reach past the last problem, which starts at 40 and ends at 46.
    const std::string text = "BODYTEXT=" + std::string(60, 'x');
    ASSERT_EQ(Check(text + "&TicketID=50"), "");
    std::string xml = s.w.Xml();
    for (const char* accepted : {"Quillfeather", "Farid", "Haddad", "qandil"})
        EXPECT_EQ(xml.find(std::string("\"") + accepted), std::string::npos) << accepted << xml;
    // A deleted contact is no contact of the ticket.
    for (const char* found : {"Olzhas", "zorbix"})
        EXPECT_NE(xml.find(std::string("<misspelled_word word=\"") + found), std::string::npos)
            << found << xml;

    // Without the ticket only his own name is known.
    engine = std::make_shared<CScriptedSpellEngine>();
    // The same six problems go to a new engine, so nothing recorded by the first run carries over.
    engine->problems = problems;
    spell::SetEngine(engine);
    ASSERT_EQ(Check(text), "");
    xml = s.w.Xml();
    EXPECT_EQ(xml.find("\"Quillfeather"), std::string::npos) << xml;
    EXPECT_NE(xml.find("\"Farid"), std::string::npos) << xml;

    s.w.As(2, false, "dana");
    // A ticket he may not read makes the whole request fail; the text is not simply checked
    // without the contacts' names.
    EXPECT_NE(Check(text + "&TicketID=50").find("1283"), std::string::npos);
}

TEST_F(SpellCheckPage, EmptyTextGivesOnlyTheSummary) {
    engine->wordCount = 0;
    // An empty BODYTEXT is valid input and gives a word count of 0. Leaving the field out
    // altogether is an error, 1537.
    ASSERT_EQ(Check("BODYTEXT="), "");
    EXPECT_NE(s.w.Xml().find("<Summary WordCount=\"0\"/>"), std::string::npos) << s.w.Xml();
    EXPECT_EQ(s.w.Xml().find("misspelled_word"), std::string::npos);
}

TEST_F(SpellCheckPage, FailuresCarryTheEngineResultAndLeaveNoSession) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture and get the engine as their
        // argument.
        void (*arrange)(CScriptedSpellEngine&);
        const char* expected;
    };
    const Case cases[] = {
        {"session", [](CScriptedSpellEngine& e) { e.openResult = -3; },
         "Error (-3) opening spellcheck session"},
        {"lexicon", [](CScriptedSpellEngine& e) { e.lexResult = -1; },
         "Unable to create user lexicon"},
        {"dictionary", [](CScriptedSpellEngine& e) { e.openLexResult = -7; },
         "Error (-7) opening dictionary file ssceam.tlx"},
        {"check", [](CScriptedSpellEngine& e) { e.checkResult = -2; },
         "Error (-2) during spellcheck"},
        {"suggest",
         [](CScriptedSpellEngine& e) {
             // Suggestions are asked for just when there is a problem, so this case needs one to
             // reach the failing call.
             e.problems = {{0, "qq", 1}};
             e.suggestResult = -4;
         },
         "Error (-4) generating suggestions for qq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, or the failure set by the previous one would still be in
        // force and could strike first.
        engine = std::make_shared<CScriptedSpellEngine>();
        spell::SetEngine(engine);
        c.arrange(*engine);
        const std::string error = Check("BODYTEXT=qq");
        // The five failures share code 1796; the text tells which step failed and with what
        // result.
        EXPECT_NE(error.find("1796"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Holds for failures on either side of opening: a session that was opened is closed again,
        // and one that never opened is not counted.
        EXPECT_EQ(engine->openSessions, 0);
    }
}

TEST_F(SpellCheckPage, MissingTextIsRefused) {
    EXPECT_NE(Check("ishtml=1").find("1537"), std::string::npos);
}

// The real dictionary: custom words, doubled words, HTML markup and suggestions.
TEST(SpellCheckHunspell, ChecksTextWithCustomWords) {
    SpellWorld s;
    s.w.As(2, false, "Dana");
    s.w.Exec({"INSERT INTO CustomDictionary (AgentID,Word) VALUES (2,'Zorblax')",
              "INSERT INTO CustomDictionary (AgentID,Word) VALUES (3,'frimble')"});
    // Decodes to a paragraph whose class is qwzx, holding a misspelling, a doubled word, one
    // custom word of agent 2 and one of agent 3, a non-breaking space entity, an address and a
    // word in capitals.
    BeginForm(s.w, "/spellcheck.orv",
              "ishtml=1&BODYTEXT=" +
                  std::string("%3Cp+class%3D%22qwzx%22%3EWe+recieve+the+the+zorblax+"
                              "frimble%26nbsp%3Bmail+a%40qwzx.example+ABCDE%3C%2Fp%3E"));
    {
        // The block ends the page's life before its answer is read.
        CSpellCheck page(&s.w.request);
        PageEntry_t entry;
        page.Run(entry);
    }
    const std::string xml = s.w.Xml();
    // The closest suggestion comes first.
    const size_t misspelled = xml.find("<misspelled_word word=\"recieve\"");
    ASSERT_NE(misspelled, std::string::npos) << xml;
    // Both searches start at the misspelled word. Equal positions mean that the first suggestion
    // after it is "receive".
    EXPECT_EQ(xml.find("<suggestion", misspelled),
              xml.find("<suggestion word=\"receive\"/>", misspelled))
        << xml;
    EXPECT_NE(xml.find("<double_word word=\"the\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("word=\"frimble\""), std::string::npos) << xml;
    // Each is passed over for its own reason: zorblax is a custom word of this agent, qwzx stands
    // in markup and in an address, ABCDE is all capitals and nbsp is an entity. The leading quote
    // limits the search to the start of an attribute value.
    for (const char* accepted : {"zorblax", "qwzx", "ABCDE", "nbsp"})
        EXPECT_EQ(xml.find(std::string("\"") + accepted), std::string::npos) << accepted << xml;
    // We recieve the the zorblax frimble mail address ABCDE.
    EXPECT_NE(xml.find("<Summary WordCount=\"9\"/>"), std::string::npos) << xml;
}

}  // namespace
