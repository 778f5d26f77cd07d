-- form kDeleteForm: DeleteForm(std::vector<int> ids @SELECTID)

-- form kShowForm: ShowForm(int id = 0 @url:ID)
