-- row ResultRow(int32_t id = 0, std::string name, std::string email, int32_t noteCount = 0)
-- kContactName "ContactSearch.ContactName": std::string(int32_t)
SELECT Name FROM Contacts WHERE ContactID=?;

-- Every condition stands in the text; each is switched on by its leading flag (1: applies), so
-- one statement serves any mix of criteria with every value bound. Each comparison is kEquals
-- for an exact match, else kLike.
-- kSearch "ContactSearch.Search": ResultRow(int32_t, int32_t, int32_t, int32_t, int32_t, std::string, int32_t, std::string, int32_t, std::string, int32_t, std::string, int32_t, std::string, std::string, int32_t, std::string, int32_t, std::string, int32_t, std::string, int32_t, std::string, int32_t, int32_t, int32_t, std::string)
-- fill top: 1
-- fill name: " LIKE "
-- fill email: " LIKE "
-- fill company: " LIKE "
-- fill website: " LIKE "
-- fill address: " LIKE "
-- fill city: " LIKE "
-- fill state: " LIKE "
-- fill country: " LIKE "
-- fill zip: " LIKE "
-- fill data: " LIKE "
SELECT TOP {top} Contacts.ContactID, Contacts.Name,
    (SELECT DataValue FROM PersonalData WHERE PersonalDataID = Contacts.DefaultEmailAddressID ) as Email,
    (SELECT COUNT(*) FROM ContactNotes WHERE ContactID = Contacts.ContactID)
    FROM Contacts WHERE Contacts.IsDeleted = 0
    AND (?=0 OR ContactID != ?) AND (?=0 OR OwnerID = ?) AND (?=0 OR Name{name}?)
    AND (?=0 OR EXISTS (SELECT PersonalDataID FROM PersonalData WHERE ContactID = Contacts.ContactID
        AND PersonalDataTypeID=1 AND DataValue{email}?))
    AND (?=0 OR CompanyName{company}?) AND (?=0 OR WebPageAddress{website}?)
    AND (?=0 OR StreetAddress1{address}? OR StreetAddress2{address}?) AND (?=0 OR City{city}?)
    AND (?=0 OR State{state}?) AND (?=0 OR Country{country}?) AND (?=0 OR ZipCode{zip}?)
    AND (?=0 OR EXISTS (SELECT PersonalDataID FROM PersonalData WHERE ContactID = Contacts.ContactID
        AND (?=0 OR PersonalDataTypeID=?) AND PersonalData.DataValue{data}?))
    ORDER BY Contacts.Name, Email;

-- piece kEquals: "="
-- piece kLike: " LIKE "

-- The XML form's action for an XML request, the URL's for any other.
-- form kXmlAction: ActionField(std::string action @Action?)
-- form kUrlAction: ActionField(action @url:Action?)
-- form kMergeForm: MergeForm(std::optional<int> merge @url:MERGE?,
--     std::optional<int> source @url:MERGESOURCEID?)
-- The criteria, each a text and its switch to match it exactly, all required.
-- form kCriteriaForm: CriteriaForm(std::string name @url:CONTACT_NAME,
--     int nameExact = 0 @url:CONTACT_NAME_EXACT, std::string email @url:CONTACT_EMAIL,
--     int emailExact = 0 @url:CONTACT_EMAIL_EXACT, std::string company @url:CONTACT_COMPANY_NAME,
--     int companyExact = 0 @url:CONTACT_COMPANY_NAME_EXACT, std::string website @url:CONTACT_WEBSITE,
--     int websiteExact = 0 @url:CONTACT_WEBSITE_EXACT, std::string address @url:CONTACT_ADDRESS,
--     int addressExact = 0 @url:CONTACT_ADDRESS_EXACT, std::string city @url:CONTACT_CITY,
--     int cityExact = 0 @url:CONTACT_CITY_EXACT, std::string state @url:CONTACT_STATE,
--     int stateExact = 0 @url:CONTACT_STATE_EXACT, std::string country @url:CONTACT_COUNTRY,
--     int countryExact = 0 @url:CONTACT_COUNTRY_EXACT, std::string zip @url:CONTACT_ZIP,
--     int zipExact = 0 @url:CONTACT_ZIP_EXACT, std::string data @url:CONTACT_PERSONALDATA_VALUE,
--     int dataExact = 0 @url:CONTACT_PERSONALDATA_EXACT)
-- form kFilterTail: FilterTail(int personalDataType = 0 @url:CONTACT_PERSONALDATA_TYPE,
--     int ownerId = 0 @url:CONTACT_OWNER)
-- form kSelectField: SelectField(std::string selection @SelectID)
