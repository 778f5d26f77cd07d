-- The edit page puts ID and VSID before the marked fields, the list ID alone.
-- row CodeRow(int32_t id = 0, int32_t serverId = 0, std::string description @Description, bool enabled = true @IsEnabled, bool isDefault = false @IsDefault, std::string dialingCode @DialingCode)
-- kList "VoipDialingCodes.List": CodeRow(int32_t)
SELECT VoipDialingCodeID,VoipServerID,Description,IsEnabled,IsDefault,DialingCode
    FROM VoipDialingCodes WHERE VoipServerID=? ORDER BY IsDefault DESC,Description;

-- kOne "VoipDialingCodes.One": CodeRow(int32_t)
SELECT VoipDialingCodeID,VoipServerID,Description,IsEnabled,IsDefault,DialingCode
    FROM VoipDialingCodes WHERE VoipDialingCodeID=?;

-- kServerName "VoipDialingCodes.ServerName": std::string(int32_t)
SELECT Description FROM VoipServers WHERE VoipServerID=?;

-- kOtherNamed "VoipDialingCodes.OtherNamed": int32_t(int32_t, std::string, int32_t)
SELECT VoipDialingCodeID FROM VoipDialingCodes
    WHERE VoipDialingCodeID<>? AND Description=? AND VoipServerID=?;

-- kClearDefault "VoipDialingCodes.ClearDefault": void(int32_t, int32_t)
UPDATE VoipDialingCodes SET IsDefault=0 WHERE VoipDialingCodeID<>? AND VoipServerID=?;

-- kOtherDefault "VoipDialingCodes.OtherDefault": int32_t(int32_t, int32_t)
SELECT VoipDialingCodeID FROM VoipDialingCodes
    WHERE VoipDialingCodeID<>? AND IsDefault=1 AND VoipServerID=?;

-- kInsert "VoipDialingCodes.Insert": void(int32_t, std::string, std::string, bool, bool)
INSERT INTO VoipDialingCodes (VoipServerID,Description,DialingCode,IsEnabled,IsDefault)
    VALUES (?,?,?,?,?);

-- kUpdate "VoipDialingCodes.Update": void(int32_t, std::string, std::string, bool, bool, int32_t)
UPDATE VoipDialingCodes SET VoipServerID=?,Description=?,DialingCode=?,IsEnabled=?,IsDefault=?
    WHERE VoipDialingCodeID=?;

-- kDelete "VoipDialingCodes.Delete": void(int32_t)
DELETE FROM VoipDialingCodes WHERE VoipDialingCodeID=?;

-- form kCodeTail: CodeForm : VoipRowForm(std::string dialingCode @DialingCode fits VoipDialingCodes.DialingCode "Prefix")

-- form kServerField: ServerField(std::optional<int> id @url:VSID?)
