// The spell-check dialog. The text is sent to the spell-check page, whose answer lists each
// unknown word (with suggestions) and each doubled word in text order; the agent then steps
// through them. Changes are made to a working copy: the text nodes of an HTML body (so markup
// is never touched) or the one text of a plain body, written back only with Done.
(function () {
  "use strict";

  var d;             // window.orvDialog
  var fieldId = "";  // the opener's field, or "" when the dialog checks its own text
  var html = false;
  var doc = null;    // HTML bodies: the working document
  var segments = []; // objects with a "text" property, changed in place
  var position = { segment: 0, offset: 0 };
  var problems = [];
  var current = -1;
  var ignored = {};

  function $(id) { return document.getElementById(id); }

  function status(text) { $("spellStatus").textContent = text; }

  // The page sends words escaped for script strings.
  function unescapeWord(text) {
    return text.replace(/\\(.)/g, function (_, c) {
      return c === "n" ? "\n" : c === "r" ? "\r" : c === "t" ? "\t" : c;
    });
  }

  function escapeRegExp(text) { return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"); }

  // A whole word: not inside a longer word.
  function wordPattern(word, doubled) {
    var w = escapeRegExp(word);
    var body = doubled ? w + "(\\s+)" + w : w;
    return new RegExp("(?<![\\p{L}\\p{N}_'])" + body + "(?![\\p{L}\\p{N}_])", "gu");
  }

  function loadSegments(text) {
    segments = [];
    if (html) {
      doc = new DOMParser().parseFromString("<body>" + text + "</body>", "text/html");
      var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var parent = node.parentNode && node.parentNode.nodeName;
        if (parent === "SCRIPT" || parent === "STYLE") continue;
        segments.push({ node: node, get text() { return this.node.data; },
                        set text(v) { this.node.data = v; } });
      }
    } else {
      segments.push({ text: text });
    }
    position = { segment: 0, offset: 0 };
  }

  function workingText() {
    return html ? doc.body.innerHTML : segments[0].text;
  }

  // The next occurrence of the problem at or after the position: {segment, index, length}.
  function find(problem, from) {
    for (var s = from.segment; s < segments.length; s++) {
      var pattern = wordPattern(problem.word, problem.doubled);
      pattern.lastIndex = s === from.segment ? from.offset : 0;
      var match = pattern.exec(segments[s].text);
      if (match) return { segment: s, index: match.index, length: match[0].length, match: match };
    }
    return null;
  }

  function replaceAt(found, replacement) {
    var seg = segments[found.segment];
    seg.text = seg.text.slice(0, found.index) + replacement +
               seg.text.slice(found.index + found.length);
    position = { segment: found.segment, offset: found.index + replacement.length };
  }

  function showContext(found) {
    var context = $("spellContext");
    context.textContent = "";
    var text = segments[found.segment].text;
    var start = Math.max(0, found.index - 60), end = Math.min(text.length, found.index + found.length + 60);
    context.appendChild(document.createTextNode((start > 0 ? "..." : "") + text.slice(start, found.index)));
    var mark = document.createElement("mark");
    mark.textContent = text.slice(found.index, found.index + found.length);
    context.appendChild(mark);
    context.appendChild(document.createTextNode(text.slice(found.index + found.length, end) +
                                                (end < text.length ? "..." : "")));
  }

  // Shows the next problem that still occurs and is not ignored; false when none is left.
  function next() {
    while (++current < problems.length) {
      var problem = problems[current];
      if (ignored[problem.word]) continue;
      var found = find(problem, position);
      if (!found) continue;
      problem.found = found;
      $("spellKind").textContent = problem.doubled ? "Doubled word" : "Not in the dictionary";
      $("spellWord").textContent = problem.word;
      showContext(found);
      var list = $("spellSuggestions");
      list.textContent = "";
      problem.suggestions.forEach(function (s) {
        var option = document.createElement("option");
        option.textContent = s;
        list.appendChild(option);
      });
      $("spellChangeTo").value = problem.doubled ? problem.word : problem.suggestions[0] || problem.word;
      document.querySelector("[data-spell=add]").hidden = problem.doubled;
      document.querySelector("[data-spell=changeall]").hidden = problem.doubled;
      document.querySelector("[data-spell=ignoreall]").hidden = problem.doubled;
      $("spellProblem").hidden = false;
      status("");
      return true;
    }
    $("spellProblem").hidden = true;
    status("The spell check is complete.");
    $("spellDone").disabled = false;
    $("spellDone").focus();
    return false;
  }

  function act(action) {
    var problem = problems[current];
    var found = problem.found;
    var wanted = $("spellChangeTo").value;
    if (action === "ignore") {
      position = { segment: found.segment, offset: found.index + found.length };
    } else if (action === "ignoreall") {
      ignored[problem.word] = true;
    } else if (action === "change") {
      // A doubled word is changed to the one word it repeats.
      replaceAt(found, problem.doubled ? problem.word : wanted);
    } else if (action === "changeall") {
      segments.forEach(function (seg) {
        seg.text = seg.text.replace(wordPattern(problem.word), function () { return wanted; });
      });
      ignored[problem.word] = true;
    } else if (action === "add") {
      var agent = $("spellDialog").dataset.agent;
      d.postXml("customdictionary.orv?AgentID=" + encodeURIComponent(agent),
                window.orv.field("action", "insert") + window.orv.field("WORD", problem.word))
        .catch(function (error) { status("The word was not added: " + error.message); });
      ignored[problem.word] = true;
    }
    next();
  }

  function check(text) {
    $("spellDone").disabled = true;
    status("Checking the spelling...");
    loadSegments(text);
    var form = new URLSearchParams();
    form.set("BODYTEXT", text);
    form.set("ishtml", html ? "1" : "0");
    fetch("spellcheck.orv", { method: "POST", credentials: "same-origin", body: form })
      .then(function (response) {
        return response.text().then(function (page) { return { status: response.status, page: page }; });
      })
      .then(function (got) {
        var answer = new DOMParser().parseFromString(got.page, "text/html");
        var results = answer.getElementById("spellResults");
        if (!results) {
          status("The spelling could not be checked: " +
                 (window.orv.answerError(got.status, answer) || "the server gave no answer."));
          return;
        }
        problems = Array.prototype.map.call(results.querySelectorAll("tr[data-word]"), function (row) {
          return {
            word: unescapeWord(row.getAttribute("data-word")),
            doubled: row.classList.contains("spell-double_word"),
            suggestions: Array.prototype.map.call(row.querySelectorAll(".spell-suggestion"), function (s) {
              return unescapeWord(s.getAttribute("data-word"));
            })
          };
        });
        current = -1;
        ignored = {};
        if (!next() && !problems.length) status("No spelling problems were found.");
      })
      .catch(function () { status("The spelling could not be checked: the server did not answer."); });
  }

  document.addEventListener("DOMContentLoaded", function () {
    d = window.orvDialog;
    if (!$("spellDialog")) return;
    fieldId = d.param("field") || "";
    var source = fieldId ? d.readField(fieldId) : d.readField("BODYFRAME") || d.readField("BODYTEXT");
    if (source && !fieldId) fieldId = source.element.id;
    if (source) {
      html = source.html;
      check(source.text);
    } else {
      fieldId = "";
      $("spellOwnText").hidden = false;
      status("Type or paste a text to check.");
      $("spellCheckText").addEventListener("click", function () {
        html = false;
        check($("spellText").value);
      });
    }
    $("spellSuggestions").addEventListener("change", function () {
      $("spellChangeTo").value = this.value;
    });
    document.querySelectorAll("[data-spell]").forEach(function (button) {
      button.addEventListener("click", function () { act(button.dataset.spell); });
    });
    $("spellDone").addEventListener("click", function () {
      if (!fieldId) {
        $("spellText").value = workingText();
        status("The corrected text is in the box above.");
        return;
      }
      if (!d.writeField(fieldId, workingText())) {
        status("The window of the message is gone; the corrections could not be written back.");
        return;
      }
      d.close();
    });
  });
})();
