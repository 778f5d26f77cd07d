// An empty search finds nothing: say so instead of showing an empty list.
document.getElementById("searchStdResponses").addEventListener("submit", function (event) {
  var form = event.target;
  if (!form.txtSubject.value.trim() && !form.txtContent.value.trim() && !form.txtNote.value.trim()) {
    event.preventDefault();
    form.txtSubject.focus();
  }
});
