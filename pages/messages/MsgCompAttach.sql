-- form kOwnerForm: OwnerForm(int messageId = 0 @url:message)

-- An inline image names its content id.
-- form kContentForm: ContentForm(std::optional<std::string> contentId @url:CONTENTID?)
