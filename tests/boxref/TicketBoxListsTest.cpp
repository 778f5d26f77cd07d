// Administration of the lists that ticket boxes name: versioned headers and footers, owners,
// ticket categories with their access objects, and custom ticket fields with per-box settings.
#include <string>

#include "pages/tickets/TicketBoxFooters.h"
#include "pages/tickets/TicketBoxHeaders.h"
#include "pages/tickets/TicketBoxOwners.h"
#include "pages/tickets/TicketCategories.h"
#include "pages/tickets/TicketFields.h"
#include "tests/admin/AdminFixture.h"

namespace {

// Exercises the administration pages for headers, footers, owners, categories and custom fields on
// each test database. A test posts a form through Run, which gives an empty string on success and
// the error text otherwise, then checks the tables, the XML or a cached list. BoxLists seeds the
// people and boxes. TextPages adds helpers that run the header and footer pages through one table
// of names, and FieldPages adds helpers that build the per-box settings of a field.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class BoxLists : public AdminPageTest {
protected:
    // The base SetUp must run first, because w is used right after it. A skip in the base returns
    // only from the base method, so it has to be checked here before w is touched.
    void SetUp() override {
        AdminPageTest::SetUp();
        if (IsSkipped()) return;
        try {
            SeedPeople(*w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
    }
    int Count(const std::string& sql) { return w->Count(sql); }
};

// The twin header and footer pages, run through one table.
struct TextKind {
    // Part of the table name ("TicketBox" + "Footer" + "s") and also the value by which Go and
    // Save choose the page.
    const char* name;
    // With "ID" added this is the key column, named alike in the list's own table and in
    // TicketBoxes.
    const char* column;
    // The form element that carries the text.
    const char* field;
    const char* element;
};

class TextPages : public BoxLists {
protected:
    std::string Footers(const std::string& p, const std::string& q, const std::string& f) {
        return Run<CTicketBoxFooters>(p, q, f);
    }
    std::string Headers(const std::string& p, const std::string& q, const std::string& f) {
        return Run<CTicketBoxHeaders>(p, q, f);
    }
    // Run needs the page class at compile time, so the choice between the two pages is made here
    // at run time. Turning one side into a std::string makes this a comparison of text, not of
    // pointers.
    std::string Go(const TextKind& k, const std::string& page, const std::string& query,
                   const std::string& form = "") {
        return k.name == std::string("Footer") ? Footers(page, query, form)
                                               : Headers(page, query, form);
    }
    // Id 0 adds a row, and any other id saves a new version of that row. Description and text go
    // in unescaped, so a caller writes an ampersand as an XML entity.
    std::string Save(const TextKind& k, int id, const std::string& description,
                     const std::string& text) {
        const std::string lower = k.name == std::string("Footer") ? "footer" : "header";
        return Go(k, "/editticketbox" + lower + ".orv", "POSTXML=1",
                  "<ID>" + std::to_string(id) + "</ID><DESCRIPTION>" + description +
                      "</DESCRIPTION><" + k.field + ">" + text + "</" + k.field + ">");
    }
    // The newest row is taken to be the one with the highest id, so this must be called straight
    // after the save it asks about.
    int LastId(const TextKind& k) {
        return Count(std::string("SELECT MAX(") + k.column + "ID) FROM TicketBox" + k.name + "s");
    }
};

const TextKind kKinds[] = {{"Footer", "Footer", "FOOTERTEXT", "TicketBoxFooter"},
                           {"Header", "Header", "HEADERTEXT", "TicketBoxHeader"}};

// Saving an existing text does not change its row: a new row is added, the old one is flagged as
// deleted, and boxes that used the old id are moved to the new one.
TEST_P(TextPages, NewVersionRetiresOldRowAndRepointsEveryBox) {
    for (const TextKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::string table = std::string("TicketBox") + k.name + "s";
        const std::string col = std::string(k.column) + "ID";
        ASSERT_EQ(Save(k, 0, "Plain", "Regards"), "");
        const int first = LastId(k);
        ASSERT_EQ(Save(k, 0, "Other", "Cheers"), "");
        const int other = LastId(k);
        // Points all three seeded boxes at the first row, so that the count of 3 below proves none
        // was left on the retired version.
        w->Exec({("UPDATE TicketBoxes SET " + col + "=" + std::to_string(first)).c_str()});

        // Another current row's description is refused before anything is written.
        EXPECT_TRUE(Has(Save(k, first, "Other", "x"),
                        std::string("ORV 1541: TicketBox ") + k.name + " names must be unique"));
        // Still the rows Plain and Other: the refused save added no version.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + table), 2);

        // Its own description may be kept.
        ASSERT_EQ(Save(k, first, "Plain", "Kind regards"), "");
        const int second = LastId(k);
        // The old row stays in the table and is only flagged.
        EXPECT_EQ(
            Count("SELECT IsDeleted FROM " + table + " WHERE " + col + "=" + std::to_string(first)),
            1);
        EXPECT_EQ(
            Count("SELECT COUNT(*) FROM TicketBoxes WHERE " + col + "=" + std::to_string(second)),
            3);

        // The retired row can still be shown, and its description used again.
        const std::string lower = k.name == std::string("Footer") ? "footer" : "header";
        // The retired row is asked for by its old id.
        ASSERT_EQ(Go(k, "/editticketbox" + lower + ".orv", "selectId=" + std::to_string(first)),
                  "");
        // The capital R matters: the new version reads "Kind regards", so only the old text can
        // match.
        EXPECT_TRUE(Has(w->Xml(), "Regards"));
        ASSERT_EQ(Go(k, "/ticketbox" + lower + "s.orv", ""), "");
        // The closing quote belongs to the search text, so id 1 does not match inside id 12.
        EXPECT_FALSE(Has(w->Xml(), "ID=\"" + std::to_string(first) + "\""));
        EXPECT_TRUE(Has(w->Xml(), "ID=\"" + std::to_string(other) + "\""));
    }
}

TEST_P(TextPages, RetireWritesNoListAndUnknownIdsFail) {
    const TextKind& k = kKinds[1];
    ASSERT_EQ(Save(k, 0, "Top", "Hello"), "");
    const int id = LastId(k);
    // Id 99 does not exist, but next to a valid id it does not make the call fail.
    ASSERT_EQ(Go(k, "/ticketboxheaders.orv", "POSTXML=1",
                 "<Action>delete</Action><selectId>" + std::to_string(id) + ",99</selectId>"),
              "");
    // The trailing space looks for an element with attributes, that is, a listed header.
    EXPECT_FALSE(Has(w->Xml(), "TicketBoxHeader "));
    ASSERT_EQ(Go(k, "/ticketboxheaders.orv", ""), "");
    EXPECT_FALSE(Has(w->Xml(), "Top"));
    // The cached list behind other pages follows too.
    EXPECT_FALSE(Has(w->cache.m_TicketBoxHeaders.m_XML, "Top"));

    // When no id in the list exists, the call does fail, unlike the mixed list above.
    EXPECT_TRUE(Has(Go(k, "/ticketboxheaders.orv", "POSTXML=1",
                       "<Action>delete</Action><selectId>999</selectId>"),
                    "ORV 771"));
    EXPECT_TRUE(Has(Go(k, "/editticketboxheader.orv", "selectId=999"), "ORV 771"));
    // A list holding anything other than numbers is refused as a whole.
    EXPECT_TRUE(Has(Go(k, "/ticketboxheaders.orv", "POSTXML=1",
                       "<Action>delete</Action><selectId>1;DROP</selectId>"),
                    "ORV 771"));
    // Required fields of a save.
    EXPECT_TRUE(Has(
        Go(k, "/editticketboxheader.orv", "POSTXML=1", "<ID>0</ID><DESCRIPTION>x</DESCRIPTION>"),
        "ORV 1537"));
}

TEST_P(TextPages, ShowDocuments) {
    const TextKind& footer = kKinds[0];
    const TextKind& header = kKinds[1];
    // The form is XML, so the entity arrives at the page as a plain ampersand.
    ASSERT_EQ(Save(footer, 0, "Legal", "Line one &amp; two"), "");
    ASSERT_EQ(Go(footer, "/editticketboxfooter.orv", "selectId=" + std::to_string(LastId(footer))),
              "");
    ExpectGolden(w->Xml(), "boxref/editticketboxfooter-show");

    // A text holding the CDATA end is escaped instead.
    ASSERT_EQ(Save(header, 0, "Odd", "a ]]&gt; b"), "");
    ASSERT_EQ(Go(header, "/editticketboxheader.orv", "selectId=" + std::to_string(LastId(header))),
              "");
    EXPECT_TRUE(Has(w->Xml(), "a ]]&gt; b"));
    EXPECT_FALSE(Has(w->Xml(), "CDATA[\na ]]>"));

    // Without a selectId the page offers a new header.
    ASSERT_EQ(Go(header, "/editticketboxheader.orv", ""), "");
    EXPECT_EQ(entry.title, "New TicketBox Header");
}

TEST_P(BoxLists, OnlyAdministratorsOpenThePages) {
    // Each page class is asked separately, so dropping the check from a single one is noticed.
    w->As(2, false, "Dana");
    EXPECT_TRUE(Has(Run<CTicketBoxFooters>("/ticketboxfooters.orv", ""), "ORV 1283"));
    EXPECT_TRUE(Has(Run<CTicketBoxHeaders>("/ticketboxheaders.orv", ""), "ORV 1283"));
    EXPECT_TRUE(Has(Run<CTicketBoxOwners>("/ticketboxowners.orv", ""), "ORV 1283"));
    EXPECT_TRUE(Has(Run<CTicketCategories>("/ticketcategories.orv", ""), "ORV 1283"));
    EXPECT_TRUE(Has(Run<CTicketFields>("/ticketfields.orv", ""), "ORV 1283"));
}

TEST_P(BoxLists, OwnersSaveRenameAndDelete) {
    // The id travels in the query and the description in the form; id 0 adds an owner.
    auto save = [&](int id, const std::string& d) {
        return Run<CTicketBoxOwners>("/editticketboxowner.orv",
                                     "POSTXML=1&ID=" + std::to_string(id),
                                     "<Description>" + d + "</Description>");
    };
    ASSERT_EQ(save(0, "East"), "");
    ASSERT_EQ(save(0, "West"), "");
    const int west = Count("SELECT TicketBoxOwnerID FROM TicketBoxOwners WHERE Description='West'");
    const int east = Count("SELECT TicketBoxOwnerID FROM TicketBoxOwners WHERE Description='East'");
    EXPECT_TRUE(Has(save(0, "East"), "ORV 1540: That TicketBox Owner already exists!"));
    // Names are compared without case in every script, on each database alike.
    ASSERT_EQ(save(0, "Отдел Ёлки"), "");
    EXPECT_TRUE(Has(save(0, "ОТДЕЛ ЁЛКИ"), "ORV 1540: That TicketBox Owner already exists!"));
    // Removes the extra owner again, or it would turn up in the golden list and in the final
    // count. The lower-case literal has to match the stored mixed-case name.
    w->Exec({"DELETE FROM TicketBoxOwners WHERE Description='отдел ёлки'"});
    // An owner may be saved under its own name, so the duplicate test must leave out the row being
    // saved.
    ASSERT_EQ(save(west, "West"), "");
    ASSERT_EQ(save(west, "North"), "");
    w->Exec({"UPDATE TicketBoxOwners SET BuiltIn=1 WHERE Description='East'"});
    // A built-in owner and an unknown id are answered with the same message.
    for (int id : {east, 999}) EXPECT_TRUE(Has(save(id, "South"), "it may no longer exist."));

    ASSERT_EQ(Run<CTicketBoxOwners>("/ticketboxowners.orv", ""), "");
    ExpectGolden(w->Xml(), "boxref/ticketboxowners-list");

    // The default owner stops the loop: ids before it are gone, those after it stay.
    EXPECT_TRUE(Has(Run<CTicketBoxOwners>("/ticketboxowners.orv", "POSTXML=1",
                                          "<SELECTID>" + std::to_string(west) + ",0," +
                                              std::to_string(east) + "</SELECTID>"),
                    "ORV 771: This is the default TicketBox Owner and can't be deleted!"));
    // West, by now called North, was deleted before the 0 stopped the loop, so only East is left.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxOwners"), 1);
    // The query carries no ID here, which is a different error from an unknown id.
    EXPECT_TRUE(Has(Run<CTicketBoxOwners>("/editticketboxowner.orv", "POSTXML=1",
                                          "<Description>x</Description>"),
                    "ORV 1536"));
}

TEST_P(BoxLists, CategoriesCarryAnAccessObject) {
    auto save = [&](int id, const std::string& d) {
        return Run<CTicketCategories>("/editticketcategory.orv",
                                      "POSTXML=1&ID=" + std::to_string(id),
                                      "<Description>" + d + "</Description>");
    };
    ASSERT_EQ(save(0, "Refunds"), "");
    const int refunds =
        Count("SELECT TicketCategoryID FROM TicketCategories WHERE Description='Refunds'");
    // The join checks the link in both directions: the category holds the ObjectID, and the object
    // holds the category's id as ActualID.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Objects o JOIN TicketCategories c ON "
                    "c.ObjectID=o.ObjectID WHERE o.ObjectTypeID=6 AND o.ActualID=" +
                    std::to_string(refunds) + " AND o.DateCreated IS NOT NULL"),
              1);
    // A new category starts without access rows of its own.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AccessControl a JOIN TicketCategories c ON "
                    "c.ObjectID=a.ObjectID WHERE c.TicketCategoryID=" +
                    std::to_string(refunds)),
              0);
    // The cached names follow at once.
    std::string name;
    // The probe is a second page object on the same request, so the name it finds cannot come from
    // the object that did the save.
    CTicketCategories probe(&w->request);
    EXPECT_TRUE(probe.GetTicketCategoryName(refunds, name));
    EXPECT_EQ(name, "Refunds");

    // Uniqueness is tested before the default-category rule.
    EXPECT_TRUE(Has(save(1, "Refunds"), "ORV 1540: That ticket category already exists!"));
    // General2 is a free name, so here it is the rule about the default category that refuses,
    // where the duplicate name was reported just before.
    EXPECT_TRUE(Has(save(1, "General2"), "ORV 771: This is the default ticket category"));
    EXPECT_TRUE(Has(save(999, "Gone"), "it may no longer exist."));
    ASSERT_EQ(save(refunds, "Returns"), "");

    ASSERT_EQ(save(0, "Third"), "");
    const int third =
        Count("SELECT TicketCategoryID FROM TicketCategories WHERE Description='Third'");
    // Read now, under the new name, because the row that holds this id is deleted further down.
    const int objectId = Count("SELECT ObjectID FROM TicketCategories WHERE Description='Returns'");
    // Gives the category one access row, so that the later count of 0 shows a real clean-up.
    w->Exec({("INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2," +
              std::to_string(objectId) + ")")
                 .c_str()});

    ASSERT_EQ(Run<CTicketCategories>("/ticketcategories.orv", ""), "");
    ExpectGolden(w->Xml(), "boxref/ticketcategories-list");

    // A ticket in the trash still holds its category.
    w->Exec({("INSERT INTO Tickets (TicketCategoryID,IsDeleted) VALUES (" + std::to_string(third) +
              ",1)")
                 .c_str()});
    EXPECT_TRUE(Has(Run<CTicketCategories>("/ticketcategories.orv", "POSTXML=1",
                                           "<SELECTID>" + std::to_string(third) + "</SELECTID>"),
                    "assigned to Tickets and can't be deleted!"));

    // Deleting r, 1, third stops at the default category after r is gone with its object.
    EXPECT_TRUE(Has(Run<CTicketCategories>("/ticketcategories.orv", "POSTXML=1",
                                           "<SELECTID>" + std::to_string(refunds) + ",1," +
                                               std::to_string(third) + "</SELECTID>"),
                    "ORV 771: This is the default ticket category and can't be deleted!"));
    // The default category and Third are left: Third stood after the default in the list and was
    // never reached.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketCategories"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Objects WHERE ObjectID=" + std::to_string(objectId)), 0);
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM AccessControl WHERE ObjectID=" + std::to_string(objectId)), 0);
    EXPECT_TRUE(Has(
        Run<CTicketCategories>("/ticketcategories.orv", "POSTXML=1", "<SELECTID>999</SELECTID>"),
        "ORV 771"));
}

class FieldPages : public BoxLists {
protected:
    // Builds the four fields of one box, each name ending in the box id: Box(7, 1, 1, 1, "EU")
    // gives IsRequired7, IsViewed7 and SetDefault7 as 1 and DefaultValue7 as EU. The id must also
    // be in TFCollection, which the caller writes.
    static std::string Box(int n, int req, int viewed, int def, const std::string& value) {
        const std::string s = std::to_string(n);
        return "<IsRequired" + s + ">" + std::to_string(req) + "</IsRequired" + s + "><IsViewed" +
               s + ">" + std::to_string(viewed) + "</IsViewed" + s + "><SetDefault" + s + ">" +
               std::to_string(def) + "</SetDefault" + s + "><DefaultValue" + s + ">" + value +
               "</DefaultValue" + s + ">";
    }
    // Id 0 adds a field. The last argument is appended as it is, so it must be finished XML or
    // empty.
    std::string Save(int id, const std::string& d, const std::string& rest) {
        return Run<CTicketFields>("/editticketfield.orv", "POSTXML=1&ID=" + std::to_string(id),
                                  "<Description>" + d + "</Description>" + rest);
    }
    int Settings(int field) {
        return Count("SELECT COUNT(*) FROM TicketFieldsTicketBox WHERE TicketFieldID=" +
                     std::to_string(field));
    }
};

TEST_P(FieldPages, SaveReplacesTheSettingsOfEveryBox) {
    // Only two of the three boxes get settings, and with different values, so that a mix-up
    // between them would show in the golden document.
    ASSERT_EQ(
        Save(0, "Region",
             "<TFCollection>7,8</TFCollection>" + Box(7, 1, 1, 1, "EU") + Box(8, 0, 1, 0, "")),
        "");
    const int field = Count("SELECT TicketFieldID FROM TicketFields WHERE Description='Region'");
    EXPECT_EQ(Settings(field), 2);

    ASSERT_EQ(Run<CTicketFields>("/editticketfield.orv", "ID=" + std::to_string(field)), "");
    ExpectGolden(w->Xml(), "boxref/editticketfield-show");

    // Renaming to its own description works; another field's name does not.
    ASSERT_EQ(Save(0, "Size", ""), "");
    EXPECT_TRUE(Has(Save(field, "Size", ""), "ORV 1540: That Ticket Field already exists!"));
    EXPECT_TRUE(Has(Save(999, "Nothing", ""), "it may no longer exist."));

    // A missing per-box field leaves the field renamed but its settings as they were.
    EXPECT_TRUE(
        Has(Save(field, "Area", "<TFCollection>7</TFCollection><IsRequired7>1</IsRequired7>"),
            "ORV 1537"));
    // The description is written before the per-box fields are read, so an error in those comes
    // too late to undo the rename.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFields WHERE Description='Area'"), 1);
    // The old settings must not be removed until the new ones have been read completely, or this
    // would be 0 or 1.
    EXPECT_EQ(Settings(field), 2);

    // An empty collection removes the settings from every box.
    ASSERT_EQ(Save(field, "Area", "<TFCollection></TFCollection>"), "");
    EXPECT_EQ(Settings(field), 0);
}

TEST_P(FieldPages, DeleteRemovesValuesSettingsAndColumns) {
    // Two fields with the same settings in the same box: one is deleted, and the other shows that
    // nothing else goes with it.
    ASSERT_EQ(Save(0, "Region", "<TFCollection>7</TFCollection>" + Box(7, 0, 1, 0, "")), "");
    ASSERT_EQ(Save(0, "Keep", "<TFCollection>7</TFCollection>" + Box(7, 0, 1, 0, "")), "");
    const int field = Count("SELECT TicketFieldID FROM TicketFields WHERE Description='Region'");
    const int keep = Count("SELECT TicketFieldID FROM TicketFields WHERE Description='Keep'");
    const std::string f = std::to_string(field), k = std::to_string(keep);
    // Gives Region a row in each of the remaining tables that hold a field's id, and Keep a ticket
    // value, so the checks below have something to find.
    w->Exec({("INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (1," + f +
              ",'EU')")
                 .c_str(),
             ("INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (1," + k +
              ",'x')")
                 .c_str(),
             ("INSERT INTO TicketFieldViews (TicketBoxViewID,TicketFieldID,ShowField) VALUES (1," +
              f + ",1)")
                 .c_str()});

    ASSERT_EQ(
        Run<CTicketFields>("/ticketfields.orv", "POSTXML=1", "<SELECTID>" + f + "</SELECTID>"), "");
    for (const char* table :
         {"TicketFields", "TicketFieldsTicket", "TicketFieldsTicketBox", "TicketFieldViews"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE TicketFieldID=" + f),
                  0)
            << table;
    // The other field's value on the same ticket must survive.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketFieldID=" + k), 1);
    EXPECT_EQ(Settings(keep), 1);

    ASSERT_EQ(Run<CTicketFields>("/ticketfields.orv", ""), "");
    EXPECT_TRUE(Has(w->Xml(), "<TicketField ID=\"" + k + "\" Description=\"Keep\""));
    // A post without the id list is an error, not a delete of nothing.
    EXPECT_TRUE(
        Has(Run<CTicketFields>("/ticketfields.orv", "POSTXML=1", "<Other>1</Other>"), "ORV 1537"));
}

// Each fixture class is a test suite of its own and needs its own line here. The derived fixtures
// inherit the helpers of BoxLists but not its tests, so those run only once per database.
INSTANTIATE_TEST_SUITE_P(Db, TextPages, ADMIN_DB_KINDS);
INSTANTIATE_TEST_SUITE_P(Db, BoxLists, ADMIN_DB_KINDS);
INSTANTIATE_TEST_SUITE_P(Db, FieldPages, ADMIN_DB_KINDS);

}  // namespace
