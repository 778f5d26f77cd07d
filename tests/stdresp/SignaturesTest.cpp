// Signatures of agents and groups: the lists, the form, unique names and defaults per owner,
// and deleting; and the system e-mail address page.
#include "pages/messages/Signatures.h"
#include "pages/messages/SystemEmailAddress.h"
#include "tests/stdresp/StdRespFixture.h"

namespace {

// Drives the signature pages and the system address page through Run, then checks the returned
// text, the page's XML and the stored rows. An empty result means success; a refusal comes back as
// text that starts with "ORV" and a code, such as 771 for a missing row or 1283 for missing
// rights. Rows saved by early steps are what later steps clash with, and w->As changes the acting
// agent for the calls after it, so the order of steps within a test matters.
class SignaturesTest : public StdRespPages {
protected:
    // Id 0 creates a signature, another id updates that row. With the default object 0 the
    // signature is tied to no box or category.
    std::string Save(int id, const char* type, int owner, const std::string& name,
                     const char* tbOrTc = "Tb", int object = 0, const char* text = "Regards") {
        // Only one of the two object fields is posted; a tbOrTc other than "Tb" falls to "Tc".
        const std::string objectField = std::string(tbOrTc) == "Tb" ? "Tb" : "Tc";
        return Run<CSignatures>("/editsignaturepref.orv", "",
                                "<SignatureText>" + std::string(text) + "</SignatureText><Name>" +
                                    name + "</Name><Type>" + type + "</Type><TypeID>" +
                                    std::to_string(owner) + "</TypeID><ID>" + std::to_string(id) +
                                    "</ID><TbOrTc>" + tbOrTc + "</TbOrTc><" + objectField + ">" +
                                    std::to_string(object) + "</" + objectField + ">");
    }
    int IdOf(const std::string& name) {
        const std::string id = Text("SELECT SignatureID FROM Signatures WHERE Name='" + name + "'");
        return id == "<none>" ? 0 : std::stoi(id);
    }
};

// The cases share one database and build on the first, agent 2's "Formal" as default for box 7.
// The third reuses only the name, with object 0, and the fourth only the box, under a new name, so
// each can fail for one reason alone. The two group cases both use number 5, once as a box and
// once as a category, and must not count as duplicates.
TEST_P(SignaturesTest, UniqueNamesAndDefaultsPerOwner) {
    struct Case {
        const char* what;
        const char* type;
        int owner;
        const char* name;
        const char* tbOrTc;
        int object;
        // The expected start of the result; empty means that the save must succeed.
        const char* result;
    } cases[] = {
        {"agent's first", "Agent", 2, "Formal", "Tb", 7, ""},
        {"another agent, same name", "Agent", 3, "Formal", "Tb", 7, ""},
        {"same agent, same name", "Agent", 2, "Formal", "Tc", 0,
         "ORV 1541: Signature names must be unique"},
        {"second default for box 7", "Agent", 2, "Other", "Tb", 7,
         "ORV 1541: Duplicate default signature detected"},
        {"group, box 5", "Group", 3, "G box", "Tb", 5, ""},
        {"group, category 5", "Group", 3, "G category", "Tc", 5, ""},
        {"unassigned box", "Agent", 2, "Unassigned", "Tb", 1,
         "ORV 1541: Default Signatures cannot be associated with Unassigned Objects"},
        {"bad type", "Robot", 2, "Robot", "Tb", 0, "ORV 771: "},
        {"no owner", "Agent", 0, "Nobody's", "Tb", 0, "ORV 771: "},
        {"plain", "Agent", 2, "Plain", "Tb", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string result = Save(0, c.type, c.owner, c.name, c.tbOrTc, c.object);
        // Success needs its own branch: a prefix of length 0 would match any result, an error too.
        // For "ORV 771: " the message after the code is left open.
        if (std::strlen(c.result) == 0)
            EXPECT_EQ(result, "");
        else
            EXPECT_EQ(result.substr(0, std::strlen(c.result)), c.result);
    }
    // The category default is stored with object type 6. "Plain" posted box 0 and gets 0 in both
    // columns.
    EXPECT_EQ(Text("SELECT ObjectTypeID FROM Signatures WHERE Name='G category'"), "6");
    EXPECT_EQ(Text("SELECT ObjectTypeID FROM Signatures WHERE Name='Plain'"), "0");
    EXPECT_EQ(Text("SELECT ActualID FROM Signatures WHERE Name='Plain'"), "0");

    // Renaming keeps its own name free; an update needs an existing row.
    const int formal = IdOf("Formal");
    // Name and box are both unchanged, so this also shows that a signature does not clash with
    // itself as the default for box 7.
    EXPECT_EQ(Save(formal, "Agent", 2, "Formal", "Tb", 7, "Best"), "");
    EXPECT_EQ(Text("SELECT Signature FROM Signatures WHERE SignatureID=" + std::to_string(formal)),
              "Best");
    EXPECT_EQ(Save(9999, "Agent", 2, "Ghost").substr(0, 8), "ORV 771:");

    // Eli may not change Dana's signatures, nor give his own to her.
    w->As(3, false, "Eli");
    EXPECT_EQ(Save(formal, "Agent", 2, "Formal").substr(0, 8), "ORV 1283");
    EXPECT_EQ(Save(0, "Agent", 2, "By Eli").substr(0, 8), "ORV 1283");
}

// The tag is posted with its angle brackets escaped because the form is itself XML; the stored
// text has them decoded, and tempid "a1" has become the source "cid:a1".
TEST_P(SignaturesTest, InlineImagesAreStoredAsContentIds) {
    ASSERT_EQ(Save(0, "Agent", 2, "Logo", "Tb", 0, "&lt;img tempid=\"a1\"&gt;"), "");
    EXPECT_EQ(Text("SELECT Signature FROM Signatures WHERE Name='Logo'"), "<img src=\"cid:a1\">");
}

TEST_P(SignaturesTest, ListsFormAndDelete) {
    w->Exec(
        {"INSERT INTO Signatures (SignatureID,GroupID,AgentID,ObjectTypeID,ActualID,Name,"
         "Signature) VALUES (1,0,2,2,7,'Dana one','Hi\rthere')",
         "INSERT INTO Signatures (SignatureID,GroupID,AgentID,ObjectTypeID,ActualID,Name,"
         "Signature) VALUES (2,3,0,0,0,'Support','<b>Team</b>')",
         "INSERT INTO Signatures (SignatureID,GroupID,AgentID,ObjectTypeID,ActualID,Name,"
         "Signature) VALUES (3,0,3,0,0,'Eli one','Eli')"});
    SyncIdentity(w->db.Query(), "Signatures", "SignatureID");
    // Dana's own and her group's, not Eli's.
    ASSERT_EQ(Run<CSignatures>("/signatures_agent.orv", "AgentID=2"), "");
    ExpectGolden(w->Xml(), "stdresp/signatures-agent");
    ASSERT_EQ(Run<CSignatures>("/signatures_group.orv", "GroupID=3"), "");
    // Signature 2 belongs to group 3 and has AgentID 0, while "Dana one" has GroupID 0 and so must
    // stay off this list.
    EXPECT_TRUE(Has("<GroupSignature ID=\"2\"")) << w->Xml();
    EXPECT_FALSE(Has("Dana one")) << w->Xml();
    ASSERT_EQ(Run<CSignatures>("/signatures.orv", ""), "");
    EXPECT_TRUE(Has("Eli one") && Has("Dana one") && Has("Support")) << w->Xml();

    // The form: plain text is converted for the editor, a new group signature lists groups.
    ASSERT_EQ(Run<CSignatures>("/editsignaturepref.orv", "selectId=1"), "");
    // The stored text holds a carriage return between "Hi" and "there", which the form shows as a
    // line break tag.
    EXPECT_TRUE(Has("<![CDATA[Hi<br/>there]]>")) << w->Xml();
    ASSERT_EQ(Run<CSignatures>("/editsignaturepref.orv", "selectId=0&Group=1"), "");
    EXPECT_EQ(entry.title, "New Signature");
    EXPECT_TRUE(Has("Type=\"Group\"") && Has("<GroupNames")) << w->Xml();
    EXPECT_EQ(Run<CSignatures>("/editsignaturepref.orv", "selectId=99").substr(0, 8), "ORV 771:");

    w->As(2, false, "Dana");
    EXPECT_EQ(Run<CSignatures>("/signatures.orv", "").substr(0, 8), "ORV 1283");
    // Signature 3 is Eli's, so Dana is refused; the row must survive for the administrator's
    // delete below.
    EXPECT_EQ(Run<CSignatures>("/signatures_agent.orv", "selectId=3", "<Action>delete</Action>")
                  .substr(0, 8),
              "ORV 1283");
    w->As(1, true, "Administrator");
    ASSERT_EQ(Run<CSignatures>("/signatures_agent.orv", "",
                               "<Action>delete</Action><selectId>3,1"
                               "</selectId>"),
              "");
    // Three rows were inserted and two remain with 3 gone, so the posted "3,1" removes signature 3
    // and leaves signature 1.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Signatures WHERE SignatureID=3"), 0);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Signatures"), 2);
    // The same id a second time is a missing row, not a silent success.
    EXPECT_EQ(Run<CSignatures>("/signatures_agent.orv", "selectId=3", "<Action>delete</Action>")
                  .substr(0, 8),
              "ORV 771:");
}

// An accepted address has exactly one "@", neither first nor last, and a "." that is not the last
// character.
TEST_P(SignaturesTest, SystemEmailAddress) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"a@b.c", true},   {"ab.@c", true},  // the "." need not follow the "@"
        {"a@bc", false},   {"a@b@c.d", false}, {"ab@cd.", false},
        {"@abc.d", false}, {"abc.d@", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string result =
            Run<CSystemEmailAddress>("/systememailaddress.orv", "",
                                     std::string("<SystemEmail>") + c.address + "</SystemEmail>");
        EXPECT_EQ(result, c.valid ? ""
                                  : std::string("ORV 1541: The email address specified [") +
                                        c.address + "] is invalid");
    }
    // "ab.@c" was the last accepted address, so the five refused after it have not overwritten it.
    EXPECT_EQ(Text("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=34"), "ab.@c");
    // One notice for each of the two accepted saves; the refused ones send none.
    EXPECT_EQ(engine->notices, (std::vector<int>{2, 2}));
    ASSERT_EQ(Run<CSystemEmailAddress>("/systememailaddress.orv", ""), "");
    EXPECT_TRUE(Has("<SystemEmailAddress><![CDATA[ab.@c]]></SystemEmailAddress>")) << w->Xml();

    // Without administrator rights, both reading the page and saving to it are refused.
    w->As(2, false, "Dana");
    EXPECT_EQ(Run<CSystemEmailAddress>("/systememailaddress.orv", "").substr(0, 8), "ORV 1283");
    EXPECT_EQ(
        Run<CSystemEmailAddress>("/systememailaddress.orv", "", "<SystemEmail>x@y.zz</SystemEmail>")
            .substr(0, 8),
        "ORV 1283");
}

// TEST_P bodies run only through an instantiation, here once for each parameter the macro
// supplies.
INSTANTIATE_TEST_SUITE_P(Db, SignaturesTest, STDRESP_DB_KINDS);

}  // namespace
