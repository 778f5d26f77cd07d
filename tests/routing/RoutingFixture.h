// The rule pages' surroundings: a page world on SQLite or PostgreSQL with people and boxes
// seeded, an engine that records the configuration-change notices, and helpers that post XML
// and ordinary forms to a page and report its failure as text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XMLDocument.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

class CNoticeEngine : public CScriptedEngine {
public:
    std::vector<int> notices;
    EngineResult NotifyConfigChange(int kind) override {
        notices.push_back(kind);
        return kEngineOk;
    }
};

// Form fields in posting order; later Set calls replace a field in place or add it.
class FormFields {
public:
    FormFields() = default;
    FormFields(std::initializer_list<std::pair<std::string, std::string>> fields)
        : m_fields(fields) {}
    FormFields& Set(const std::string& name, const std::string& value) {
        for (auto& field : m_fields)
            if (field.first == name) {
                field.second = value;
                return *this;
            }
        m_fields.emplace_back(name, value);
        return *this;
    }
    FormFields& Remove(const std::string& name) {
        for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
            if (it->first == name) {
                m_fields.erase(it);
                break;
            }
        return *this;
    }
    std::string Xml() const {
        std::string xml;
        for (const auto& [name, value] : m_fields) {
            std::string escaped;
            CXMLDocument::EscapeText(value, false, escaped);
            xml += "<" + name + ">" + escaped + "</" + name + ">";
        }
        return xml;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

class RulePagesTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        w = std::make_unique<PageWorld>(GetParam());
        engine = std::make_shared<CNoticeEngine>();
        SetEngineProvider(std::make_shared<CScriptedProvider>(engine));
        try {
            SeedPeople(*w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        w->As(1, true, "Administrator");
    }

    // Runs a page of class Page for path; "" or the failure as text. entry keeps the row copy
    // the page may have changed (its title).
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const FormFields& form = {}) {
        std::string xml = form.Xml();
        // An XML-posted request needs a body even when no field is posted.
        w->Begin(path, query,
                 xml.empty() && query.find("POSTXML") != std::string::npos ? "<Empty/>" : xml);
        return Call<Page>();
    }

    // Posts an url-encoded ordinary form.
    template <class Page>
    std::string PostForm(const std::string& path, const std::string& body) {
        w->BeginForm(path, "", body);
        return Call<Page>();
    }

    template <class Page>
    std::string Call() {
        entry = PageEntry_t{};
        entry.title = "registry title";
        return ServePage<Page>(w->request, entry);
    }

    int Count(const std::string& sql) { return w->Count(sql); }
    std::string Xml() const { return w->Xml(); }

    std::unique_ptr<PageWorld> w;
    std::shared_ptr<CNoticeEngine> engine;
    PageEntry_t entry;
};

// Whether text contains part, with the text in the failure message.
inline ::testing::AssertionResult Has(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << part << "' not in:\n" << text;
}

#define RULE_DB_BACKENDS                                                 \
    ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
        [](const auto& info) { return std::string(CTestDb::KindName(info.param)); }
