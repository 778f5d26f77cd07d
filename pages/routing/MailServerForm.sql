-- row ServerRow(int32_t id = 0, std::string description)
-- kTaskServers "MailServerForm.TaskServers": ServerRow(int32_t)
SELECT s.ServerID,s.Description FROM Servers s INNER JOIN ServerTasks st ON s.ServerID=st.ServerID
    WHERE st.ServerTaskTypeID=?;

-- kPasswords[] "MailServerForm.SourcePassword": std::string(int32_t)
SELECT AuthPassword FROM MessageSources WHERE MessageSourceID=?;
-- kPasswords[] "MailServerForm.DestinationPassword": std::string(int32_t)
SELECT AuthPass FROM MessageDestinations WHERE MessageDestinationID=?;
