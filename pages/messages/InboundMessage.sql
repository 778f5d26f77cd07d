-- The messages whose remote images the agent asked to see.
-- form kImagesForm: ImagesForm(std::optional<std::string> asked @url:ShowImages?)

-- form kReadMarkForm: ReadMarkForm(int messageId = 0 @url:msgID, int beenRead = 0 @url:beenRead)
