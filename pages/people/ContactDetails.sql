-- The contact's fields as the form posts them.
-- form kContactFields: domain::ContactRow(name @FULLNAME cut 254, title @TITLE cut 19,
--     company @COMPANY cut 49, website @WEBSITE cut 254, street1 @ADDRESS1 cut 74,
--     street2 @ADDRESS2 cut 74, city @CITY cut 34, state @STATE cut 29, zip @ZIP cut 19,
--     country @COUNTRY cut 54, ownerId @OWNERID)

-- form kFormTail: FormTail(std::string defaultEmail @DEFAULTEMAIL cut 254,
--     int maxId = 0 @PERSONALDATAMAXID)

-- form kRowList: RowList(std::vector<int> numbers @PERSONALDATAIDCOLLECTION)

-- One posted row, numbered: "PERSONALDATATYPE3", "PERSONALDATA3".
-- form kPostedRow: PostedRow(int type = 0 @PERSONALDATATYPE,
--     std::string value @PERSONALDATA cut 254)

-- The address a link opens the contact page with.
-- form kAddressForm: AddressForm(std::string email @form:email? atmost 255)
