-- The contact's fields as the form posts them.
-- form kContactFields: domain::ContactRow(name @FULLNAME fits Contacts.Name "Full name", title @TITLE fits Contacts.Title "Title",
--     company @COMPANY fits Contacts.CompanyName "Company", website @WEBSITE fits Contacts.WebPageAddress "Web site", street1 @ADDRESS1 fits Contacts.StreetAddress1 "Address",
--     street2 @ADDRESS2 fits Contacts.StreetAddress2 "Address", city @CITY fits Contacts.City "City", state @STATE fits Contacts.State "State", zip @ZIP fits Contacts.ZipCode "Zip",
--     country @COUNTRY fits Contacts.Country "Country", ownerId @OWNERID)

-- form kFormTail: FormTail(std::string defaultEmail @DEFAULTEMAIL fits PersonalData.DataValue "E-mail address",
--     int maxId = 0 @PERSONALDATAMAXID)

-- form kRowList: RowList(std::vector<int> numbers @PERSONALDATAIDCOLLECTION)

-- One posted row, numbered: "PERSONALDATATYPE3", "PERSONALDATA3".
-- form kPostedRow: PostedRow(int type = 0 @PERSONALDATATYPE,
--     std::string value @PERSONALDATA fits PersonalData.DataValue "Value")

-- The address a link opens the contact page with.
-- form kAddressForm: AddressForm(std::string email @form:email? fits PersonalData.DataValue "E-mail address")

-- form kContactField: ContactField(int contactId = 0 @url:contact?)
-- The XML form's action for an XML request, the posted form's for any other.
-- form kXmlAction: ActionField(std::string action @Action?)
-- form kFormAction: ActionField(action @form:Action?)
-- form kMergeList: MergeList(std::string list @form:SELECTID?)
