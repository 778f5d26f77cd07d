// View preference forms (columns, folders, subscriptions): each form marked data-xmlform posts
// its fields as an XML form to the page's own address and reloads on success, saying "Saved.".
(function () {
  var field = window.orv.field;

  function post(form, extra) {
    var status = form.querySelector("[role=status]");
    var xml = extra || "";
    var lists = {};
    form.querySelectorAll("input[name]").forEach(function (input) {
      if (input.dataset.list) {
        lists[input.dataset.list] = lists[input.dataset.list] || [];
        if (input.checked) lists[input.dataset.list].push(input.value);
      } else if (input.type === "checkbox") {
        xml += field(input.name, input.checked ? "1" : "0");
      } else {
        xml += field(input.name, input.value);
      }
    });
    Object.keys(lists).forEach(function (name) { xml += field(name, lists[name].join(",")); });
    var request = new XMLHttpRequest();
    request.open("POST", location.pathname + (location.search ? location.search + "&" : "?") +
        "POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      if (!window.orv.answerError(request.status, answer)) {
        var refresh = answer && answer.getElementsByTagName("RefreshLeftPane")[0];
        // The menu's tree of boxes shows the new set at once, without reloading the frame.
        if (refresh && refresh.getAttribute("Value") === "1") {
          try {
            if (window.top.orvFrame) window.top.orvFrame.refreshCounts();
          } catch (ignored) { /* not inside the application frame */ }
        }
        window.orv.reloadWith("Saved.");
        return;
      }
      if (status) status.textContent = "Not saved: " + window.orv.refusalText(request);
    };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + xml + "</Form></root>");
  }

  function init() {
    document.querySelectorAll("form[data-xmlform]").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        var action = event.submitter && event.submitter.value;
        post(form, action ? field("action", action) : "");
      });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
