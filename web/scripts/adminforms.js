// Settings forms of the administration pages: a form with class "xml-form" is posted as an XML
// form (POSTXML) with one field per named control; a checked box posts "1", an unchecked one
// nothing (or "0" with data-always). Once the save is confirmed the page named by data-next (or
// the page itself) is shown.
(function () {
  "use strict";

  function escapeXml(text) {
    return String(text).replace(/[<>&'"]/g, function (c) {
      return { "<": "&lt;", ">": "&gt;", "&": "&amp;", "'": "&apos;", '"': "&quot;" }[c];
    });
  }

  function fieldsOf(form, extra) {
    var xml = "";
    Array.prototype.forEach.call(form.elements, function (control) {
      if (!control.name || control.disabled) return;
      if (control.type === "submit" || control.type === "button") return;
      if (control.type === "radio" && !control.checked) return;
      // An unchecked box is left out, as a browser form would, unless it must always post.
      if (control.type === "checkbox" && !control.checked && !("always" in control.dataset)) return;
      var value = control.type === "checkbox" ? (control.checked ? "1" : "0") : control.value;
      xml += "<" + control.name + ">" + escapeXml(value) + "</" + control.name + ">";
    });
    Object.keys(extra || {}).forEach(function (name) {
      xml += "<" + name + ">" + escapeXml(extra[name]) + "</" + name + ">";
    });
    return xml;
  }

  function post(form, extra) {
    var status = form.querySelector("[role=status]");
    if (status) status.textContent = "Saving...";
    var request = new XMLHttpRequest();
    request.open("POST", location.pathname + "?POSTXML=1" +
        (form.dataset.query ? "&" + form.dataset.query : ""));
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var done = answer && answer.getElementsByTagName("complete")[0];
      if (request.status === 200 && done && done.textContent === "true") {
        if (form.dataset.next) location.href = form.dataset.next;
        else location.reload();
        return;
      }
      var message = answer && answer.getElementsByTagName("message")[0];
      if (status) status.textContent = "Not saved: " + (message ? message.textContent : request.status);
    };
    request.onerror = function () { if (status) status.textContent = "Not saved: the server did not answer."; };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + fieldsOf(form, extra) +
        "</Form></root>");
  }

  function init() {
    document.querySelectorAll("form.xml-form").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        var button = event.submitter;
        var extra = {};
        if (button && button.name) extra[button.name] = button.value;
        post(form, extra);
      });
    });
  }

  window.orvAdminForms = { post: post };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
