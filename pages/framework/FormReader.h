// Reading a request into a page's own form struct from a table of its fields: where each value
// comes from (URL, posted XML form, url-encoded or multipart form), whether it must be there,
// and how long a text may be (foundation/TextLimit.h). Pages declare their tables in their
// statement files ("-- form kGroupForm: GroupForm(std::string name @GroupName fits
// Groups.GroupName "Name", ...)", see scripts/gen-statements.py: the limit is the column's
// width in the catalogue) and read with one call:
//
//   const GroupForm form = kGroupForm.Read(*m_request);
//
// A table whose names are known only at run time is written in the page, in C++:
//
//   const CFormFields<EditForm> fields{
//       {"ID", FormSource::Url, &EditForm::id, kRequired},
//       {table.textField, FormSource::Xml, &EditForm::text, kRequired, table.textLimit},
//   };
//
// The member's type says how the value is read: int (decimal), unsigned char (a byte), bool (an
// integer, true when not 0), std::string (text) and std::vector<int> (a strict id list,
// pages/framework/FormIdList.h: a damaged list is refused whole); std::optional<int> and
// std::optional<std::string> keep whether the value was given at all, for pages that answer
// differently when it was not. A missing required field throws 1536 (URL) or 1537 (form); a
// missing optional one leaves the member as it was; a text longer than a limit that refuses throws
// 1539 naming the field.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/TextLimit.h"

class CISAPIData;

enum class FormSource { Url, Xml, Form };

constexpr bool kRequired = true;
constexpr bool kOptional = false;

namespace form {

using Target = std::variant<int*, unsigned char*, bool*, std::string*, std::vector<int>*,
                            std::optional<int>*, std::optional<std::string>*>;

// Reads one field into target; false when it is missing (and optional).
bool ReadField(const CISAPIData& request, FormSource source, const std::string& name, bool required,
               TextLimit limit, Target target);

}  // namespace form

template <class Form>
struct FormField {
    using Member = std::variant<int Form::*, unsigned char Form::*, bool Form::*,
                                std::string Form::*, std::vector<int> Form::*,
                                std::optional<int> Form::*, std::optional<std::string> Form::*>;

    const char* name;
    FormSource source;
    Member member;
    bool required = kOptional;
    TextLimit limit = {};
};

template <class Form>
class CFormFields {
public:
    CFormFields(std::initializer_list<FormField<Form>> fields) : m_fields(fields) {}

    Form Read(const CISAPIData& request) const {
        Form form{};
        ReadInto(request, form);
        return form;
    }
    // Fields numbered for one row of a repeated group: "IsRequired" + 12 is read as "IsRequired12".
    Form Read(const CISAPIData& request, int number) const {
        Form form{};
        ReadInto(request, form, std::to_string(number));
        return form;
    }
    // Over the values form already holds (those of missing optional fields stay).
    void ReadInto(const CISAPIData& request, Form& form, const std::string& suffix = "") const {
        for (const FormField<Form>& field : m_fields) {
            const form::Target target = std::visit(
                [&form](auto member) -> form::Target { return &(form.*member); }, field.member);
            form::ReadField(request, field.source, field.name + suffix, field.required, field.limit,
                            target);
        }
    }

private:
    std::vector<FormField<Form>> m_fields;
};
