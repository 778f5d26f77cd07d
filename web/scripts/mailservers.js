// The mail-server forms: fills the text fields from their script-escaped values, posts the form
// as an XML form and starts and polls the login test, whose password is posted, never put in
// the address.
(function () {
  "use strict";

  var field = orv.field;

  // The page escapes these texts as script strings: \" \' \\ \n \r and \uXXXX.
  function unescapeScript(text) {
    try {
      return JSON.parse('"' + text.replace(/\\'/g, "'").replace(/"/g, '\\"').replace(/\\\\"/g, '\\"') + '"');
    } catch (e) {
      return text;
    }
  }

  function value(form, name) {
    var input = form.elements[name];
    if (!input) return "";
    if (input.type === "checkbox") return input.checked ? "1" : "0";
    return input.value;
  }

  function pollResults(url, status) {
    var request = new XMLHttpRequest();
    request.open("GET", url);
    request.onload = function () {
      var answer = request.responseXML;
      var result = answer && answer.getElementsByTagName("LoginTestResults")[0];
      var refused = window.orv.answerError(request.status, answer);
      if (refused || !result) {
        status.textContent = refused || "The test state could not be read.";
        return;
      }
      status.textContent = result.getAttribute("Description") || "Unknown state";
      if (result.getAttribute("Code") === "1") setTimeout(function () { pollResults(url, status); }, 1000);
    };
    request.onerror = function () { status.textContent = "The server did not answer."; };
    request.send();
  }

  function startTest(form, status) {
    var kind = form.dataset.test;
    var names = kind === "ms"
        ? { host: "RemoteAddress", port: "RemotePort", user: "AuthUserName", pass: "AuthPassword", ssl: "IsSSL" }
        : { host: "ServerAddress", port: "SMTPPort", user: "AuthUser", pass: "AuthPass", ssl: "UseSSL" };
    var query = "qu=" + kind + "&pt=" + encodeURIComponent(value(form, names.port)) +
        "&ho=" + encodeURIComponent(value(form, names.host)) +
        "&un=" + encodeURIComponent(value(form, names.user)) +
        "&ct=" + encodeURIComponent(value(form, "ConnTimeoutSecs")) +
        "&sl=" + value(form, names.ssl) + "&sm=" + (value(form, "sslMode") || "0") +
        "&ID=" + encodeURIComponent(form.dataset.id || "0");
    if (kind === "ms") query += "&ap=" + value(form, "IsAPOP");
    status.textContent = "Test in progress";
    var request = new XMLHttpRequest();
    request.open("POST", "testlogin.orv?" + query);
    request.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    // A refused start shows in the first reading of the state, with the server's reason.
    request.onload = function () { pollResults("testloginresults.orv?OutputXML=1", status); };
    request.onerror = function () { status.textContent = "The server did not answer."; };
    request.send("pw=" + encodeURIComponent(value(form, names.pass)));
  }

  function init() {
    document.querySelectorAll("input[data-js]").forEach(function (input) {
      input.value = unescapeScript(input.dataset.js);
    });
    var running = document.querySelector(".login-test");
    if (running) pollResults(running.dataset.results, running.querySelector(".login-test-status"));

    var failures = document.querySelector("form.failure-form");
    if (failures) {
      failures.addEventListener("submit", function () {
        var ids = [];
        failures.querySelectorAll("input.pick:checked").forEach(function (c) { ids.push(c.value); });
        failures.elements.IDCollection.value = ids.join(",");
      });
    }

    var form = document.querySelector("form.mailserver-form");
    if (!form) return;
    var status = form.querySelector(".form-status");
    form.querySelector(".test-login").addEventListener("click", function () { startTest(form, status); });
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var id = form.dataset.id || "0";
      var xml = field("Action", id === "0" ? "insert" : "update") + field("ID", id);
      Array.prototype.forEach.call(form.elements, function (input) {
        if (input.name) xml += field(input.name, value(form, input.name));
      });
      orv.post(location.pathname.replace(/^.*\//, ""), xml, {
        status: status, form: form,
        done: function () { orv.reloadWith("Saved.", form.dataset.list); }
      });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
