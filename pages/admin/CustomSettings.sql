-- kGroupAgents "CustomSettings.GroupAgents": int32_t(int32_t)
SELECT AgentID FROM AgentGroupings WHERE GroupID=?;

-- The system-wide hours of a day (TypeID 0, ActualID 0): the stored row changed, or a new one.
-- kChangeDay "CustomSettings.ChangeDay": void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
UPDATE OfficeHours SET TypeID=0,ActualID=0,StartHr=?,StartMin=?,StartAmPm=?,EndHr=?,EndMin=?,
    EndAmPm=?,DayID=? WHERE OfficeHourID=?;

-- kAddDay "CustomSettings.AddDay": void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
INSERT INTO OfficeHours (TypeID,ActualID,StartHr,StartMin,StartAmPm,EndHr,EndMin,EndAmPm,DayID)
    VALUES (0,0,?,?,?,?,?,?,?);

-- The system-wide row of a day (TypeID 0, ActualID 0).
-- kDay "CustomSettings.Day": CCustomSettings::DayHours(int32_t)
SELECT OfficeHourID,StartHr,StartMin,StartAmPm,EndHr,EndMin,EndAmPm FROM OfficeHours
    WHERE TypeID=0 AND ActualID=0 AND DayID=?;

-- kSetAgentSetting "CustomSettings.SetAgentSetting": void(int32_t, int32_t)
-- fill column: CloseTicket
UPDATE Agents SET {column}=? WHERE AgentID=?;

-- form kActionField: ActionField(std::string action @action?)
