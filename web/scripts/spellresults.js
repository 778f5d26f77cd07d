// Shows the words as written: the page escapes them for use in script strings.
document.querySelectorAll("#spellResults .spell-word, #spellResults .spell-suggestion")
  .forEach(function (node) {
    node.textContent = node.textContent.replace(/\\(.)/g, function (_, c) {
      return c === "n" ? "\n" : c === "r" ? "\r" : c === "t" ? "\t" : c;
    });
  });
// Inside the composer a suggestion replaces the word in the message.
document.addEventListener("click", function (event) {
  var button = event.target.closest("#spellResults .spell-suggestion");
  if (!button || window.parent === window) return;
  var row = button.closest("tr");
  window.parent.postMessage({ spellReplace: {
    word: row.querySelector(".spell-word").textContent, replacement: button.textContent } },
    location.origin);
  button.closest("td").textContent = "replaced with " + button.textContent;
});
