-- Items of a type: id, whether it follows the type's default, the agent's own level.
-- row ItemLevelRow(int32_t id = 0, std::optional<int32_t> useDefault, std::optional<int32_t> own)
-- row ObjectRow(int32_t objectId = 0, int32_t useDefault = 0)
-- kObject "AccessCache.Object": ObjectRow(int32_t, int32_t)
SELECT ObjectID, UseDefaultRights FROM Objects
    INNER JOIN ObjectTypes ON Objects.ObjectTypeID = ObjectTypes.ObjectTypeID
    WHERE Objects.ObjectTypeID = ? AND ActualID = ?;
