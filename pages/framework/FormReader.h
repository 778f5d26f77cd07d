// Reading a request into a page's own form struct from a table of its fields: where each value
// comes from (URL, posted XML form, url-encoded or multipart form), whether it must be there,
// and how long a text may be (foundation/TextLimit.h). Pages declare their tables in their
// statement files ("-- form kGroupForm: GroupForm(std::string name @GroupName fits
// Groups.GroupName "Name", ...)", see scripts/gen-statements.py: the limit is the column's
// width in the catalogue) and read with one call:
//
//   const GroupForm form = kGroupForm.Read(*m_request);
//
// A value given in several places is declared once with its places in order
// ("-- form kMessageForm: MessageForm(int id @url:MsgID|MsgID|form:MsgID)": the URL's, else the
// posted XML form's, else the plain form's), so which one wins is read where the form is declared.
// A table whose names are known only at run time is written in the page, in C++:
//
//   const CFormFields<EditForm> fields{
//       {"ID", FormSource::Url, &EditForm::id, kRequired},
//       {table.textField, FormSource::Xml, &EditForm::text, kRequired, table.textLimit},
//       {{{"ID", FormSource::Url}, {"ID", FormSource::Form}}, &EditForm::id, kRequired},
//   };
//
// The member's type says how the value is read: int (decimal), unsigned char (a byte), bool (an
// integer, true when not 0), std::string (text) and std::vector<int> (a strict id list,
// pages/framework/FormIdList.h: a damaged list is refused whole); std::optional<int> and
// std::optional<std::string> keep whether the value was given at all, for pages that answer
// differently when it was not. A missing required field throws kErrMissingUrlParameter (URL) or
// kErrMissingField (form); a missing optional one leaves the member as it was; a text longer than a
// limit that refuses throws kErrTooLong naming the field.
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

// Where a value is read from: a name in one source.
struct FormPlace {
    const char* name;
    FormSource source;
};

namespace form {

// Reads the value of the first place that gives it; a required value missing from all of them
// fails as its last place does.
bool ReadFirst(const CISAPIData& request, const std::vector<FormPlace>& places,
               const std::string& suffix, bool required, TextLimit limit, Target target);

}  // namespace form

template <class Form>
struct FormField {
    using Member = std::variant<int Form::*, unsigned char Form::*, bool Form::*,
                                std::string Form::*, std::vector<int> Form::*,
                                std::optional<int> Form::*, std::optional<std::string> Form::*>;

    FormField(const char* name, FormSource source, Member member, bool required = kOptional,
              TextLimit limit = {})
        : places{{name, source}}, member(member), required(required), limit(limit) {}
    // The first of several places, in this order ("the URL's, else the XML form's").
    FormField(std::initializer_list<FormPlace> places, Member member, bool required = kOptional,
              TextLimit limit = {})
        : places(places), member(member), required(required), limit(limit) {}

    std::vector<FormPlace> places;
    Member member;
    bool required;
    TextLimit limit;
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
            form::ReadFirst(request, field.places, suffix, field.required, field.limit, target);
        }
    }

private:
    std::vector<FormField<Form>> m_fields;
};
