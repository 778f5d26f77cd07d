-- The contact's fields as the form posts them.
-- form kContactFields: ContactsRow(Name @FULLNAME fits Contacts.Name "Full name", Title @TITLE fits Contacts.Title "Title",
--     CompanyName @COMPANY fits Contacts.CompanyName "Company", WebPageAddress @WEBSITE fits Contacts.WebPageAddress "Web site", StreetAddress1 @ADDRESS1 fits Contacts.StreetAddress1 "Address",
--     StreetAddress2 @ADDRESS2 fits Contacts.StreetAddress2 "Address", City @CITY fits Contacts.City "City", State @STATE fits Contacts.State "State", ZipCode @ZIP fits Contacts.ZipCode "Zip",
--     Country @COUNTRY fits Contacts.Country "Country", OwnerID @OWNERID)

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
