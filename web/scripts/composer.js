// The composer: offers the From addresses and signatures of the page's second document, lays
// out the body (answer, signature, quote) and puts the cursor in it once it is laid out, folds
// its side panel on narrow windows, inserts standard responses from its lists or its search,
// checks the spelling of the agent's own text and shows the findings beside it, shows the
// custom fields of the chosen ticket box, posts the composition as an XML form for send or save,
// and on leaving by its own button asks whether to keep what was written; leaving by the
// browser's ways keeps it as a draft, or releases the ticket lock and the unsaved rows when
// nothing was written.
(function () {
  "use strict";
  var T = window.orvTickets;
  var data = null;          // the DATA element of the page's second document
  var finished = false;     // sent, saved or closed: nothing left to release

  function composer() { return document.getElementById("composer"); }
  function byId(id) { return document.getElementById(id); }
  function checked(id) { var box = byId(id); return box && box.checked ? "1" : "0"; }

  function children(parent, name) {
    var found = [];
    if (!parent) return found;
    Array.prototype.forEach.call(parent.getElementsByTagName(name), function (e) { found.push(e); });
    return found;
  }

  function editor() {
    var frame = byId("BODYFRAME");
    return frame && frame.contentDocument;
  }

  // Texts that arrive escaped for script strings ("\n", "\'") read as written.
  function unescapeScript(text) {
    return String(text).replace(/\\(.)/g, function (_, c) {
      return c === "n" ? "\n" : c === "r" ? "\r" : c === "t" ? "\t" : c;
    });
  }

  // -- From ----------------------------------------------------------------------------------

  // The ticket boxes in which the agent may write (the second document lists their addresses).
  function writableBoxes() {
    return children(children(data, "defaultemailaddressnames")[0], "ticketbox").map(function (b) {
      return b.getAttribute("id");
    });
  }

  // A new ticket starts in a box the agent may write in.
  function pickWritableBox() {
    var select = byId("TICKETBOX");
    var writable = writableBoxes();
    if (!writable.length || writable.indexOf(select.value) >= 0) return;
    var usable = Array.prototype.filter.call(select.options, function (o) {
      return writable.indexOf(o.value) >= 0;
    })[0];
    if (usable) select.value = usable.value;
  }

  function fillFrom() {
    var select = byId("FROM");
    var seen = {};
    var preferred = "";
    function add(text, address) {
      text = (text || "").trim();
      if (!text || seen[address.toLowerCase()]) return;
      seen[address.toLowerCase()] = true;
      var option = document.createElement("option");
      option.value = option.textContent = text;
      select.appendChild(option);
      return option;
    }
    var box = byId("TICKETBOX").value || select.dataset.ticketbox;
    var boxes = children(children(data, "defaultemailaddressnames")[0], "ticketbox");
    var addresses = children(data, "ticketboxaddr");
    boxes.forEach(function (b) {
      var name = b.getAttribute("defaultemailaddressname") || "";
      addresses.filter(function (a) { return a.getAttribute("id") === b.getAttribute("id"); })
        .forEach(function (a) {
          var address = a.getAttribute("address");
          var option = add(name ? '"' + name + '" <' + address + ">" : address, address);
          if (option && b.getAttribute("id") === box && !preferred) preferred = option.value;
        });
    });
    children(data, "emailaddress").forEach(function (e) {
      var text = e.textContent.trim();
      var match = /<([^>]+)>/.exec(text);
      var option = add(text, match ? match[1] : text);
      if (option && e.getAttribute("default") === "1" && !preferred) preferred = option.value;
    });
    if (preferred) select.value = preferred;
  }

  // -- Body, signature -----------------------------------------------------------------------

  function signatureHtml(id) {
    var found = children(children(data, "signatures")[0], "signature").filter(function (s) {
      return s.getAttribute("id") === id;
    })[0];
    if (!found) return "";
    var text = found.textContent;
    if (/<[a-z][\s\S]*>/i.test(text)) return text;
    return window.orv.escapeXml(text).replace(/\r?\n|\r/g, "<br>");
  }

  function placeSignature() {
    var doc = editor();
    if (!doc) return;
    var block = doc.getElementById("lumsignature");
    var html = signatureHtml(byId("SIGNATURE").value);
    if (!block) {
      if (!html) return;
      block = doc.createElement("div");
      block.id = "lumsignature";
      var quoted = doc.getElementById("quoted");
      var atTop = composer().dataset.signatureTop === "1" || !quoted || !quoted.textContent.trim();
      doc.body.insertBefore(block, atTop ? quoted : null);
    }
    // Above a quoted message the quote's own first line parts the two: breaks that end the
    // signature would add blank lines to it.
    var quotedBelow = block.nextElementSibling && block.nextElementSibling.id === "quoted" &&
        block.nextElementSibling.textContent.trim();
    block.innerHTML = html && quotedBelow ? html.replace(/(<br\s*\/?>\s*)+$/i, "") : html;
  }

  // Runs once the editing frame holds the prepared document (its "quoted" block): the frame's
  // first, empty document comes before it and is replaced by it, so that anything done there,
  // the cursor and the agent's first keys among it, would be lost.
  function prepareBody() {
    var doc = editor();
    if (!doc || !doc.body || !doc.getElementById("quoted") || doc.getElementById("answer")) return;
    var action = composer().dataset.action;
    var quoted = doc.getElementById("quoted");
    if (action === "Reply" && composer().dataset.quote === "0" && quoted) quoted.innerHTML = "";
    var answer = doc.createElement("div");
    answer.id = "answer";
    answer.innerHTML = "<br>";
    doc.body.insertBefore(answer, doc.body.firstChild);
    if (action === "New" || action === "Reply" || action === "Forward") placeSignature();
    doc.designMode = "on";
    doc.addEventListener("input", spellSoon);
    written = writing();
    // The agent writes at once: the cursor waits at the top of the answer.
    if (action === "Reply" || action === "Forward") {
      var range = doc.createRange();
      range.setStart(answer, 0);
      range.collapse(true);
      doc.getSelection().removeAllRanges();
      doc.getSelection().addRange(range);
      focusEditor();
    }
  }

  // The keyboard goes to the writing area: its frame takes the focus, and so does the body
  // edited within it (the frame alone takes no keys). The frame's own selection comes back with
  // it.
  function focusEditor() {
    var doc = editor();
    byId("BODYFRAME").contentWindow.focus();
    if (doc && doc.body) doc.body.focus();
  }

  // Remote images of a quoted mail arrive held (their address in data-held-src) so that opening
  // the reply tells the sender nothing; they load when the agent asks, and go out with the
  // message whether they were shown or not.
  function releaseHeldImages(root) {
    Array.prototype.forEach.call(root.querySelectorAll("img[data-held-src]"), function (img) {
      img.setAttribute("src", img.getAttribute("data-held-src"));
      img.removeAttribute("data-held-src");
    });
  }

  function showImages() {
    var doc = editor();
    if (doc && doc.body) releaseHeldImages(doc.body);
    var notice = byId("remoteImagesNotice");
    if (notice) notice.remove();
  }

  // The body as sent: held images get their address back in a document that loads nothing.
  function bodyHtml() {
    var doc = editor();
    if (!doc || !doc.body) return "";
    var inert = document.implementation.createHTMLDocument("");
    inert.body.innerHTML = doc.body.innerHTML;
    releaseHeldImages(inert.body);
    return inert.body.innerHTML;
  }

  // Inserts HTML at the cursor of the body, or at the top of the answer.
  function insertHtml(html) {
    var doc = editor();
    if (!doc) return;
    // The frame's own selection survives a click outside it: focusing the frame brings it back.
    focusEditor();
    var selection = doc.getSelection();
    if (!selection || !selection.rangeCount || !doc.body.contains(selection.anchorNode)) {
      var answer = doc.getElementById("answer") || doc.body;
      var range = doc.createRange();
      range.setStart(answer, 0);
      range.collapse(true);
      selection.removeAllRanges();
      selection.addRange(range);
    }
    doc.execCommand("insertHTML", false, html);
  }

  // -- Standard responses --------------------------------------------------------------------

  function insertResponse(id) {
    var request = new XMLHttpRequest();
    request.open("GET", "stdresponse.orv?InsertResponse=" + encodeURIComponent(id) + "&MESSAGE=" +
                 encodeURIComponent(composer().dataset.message) + "&OutputXML=1");
    request.onload = function () {
      var answer = request.responseXML;
      var body = answer && answer.getElementsByTagName("Body")[0];
      var refused = window.orv.answerError(request.status, answer);
      if (refused || !body) {
        T.say("The response could not be inserted: " + (refused || "the server gave no response."), true);
        return;
      }
      insertHtml(body.textContent);
      byId("attachFrame").contentWindow.location.reload();
      T.say("The standard response was inserted.", false);
      spellSoon();
    };
    request.send();
  }

  // -- Windows beside the composer: spell check, print, colour, response search --------------

  function openWindow(url, name, width, height) {
    var opened = window.open(url, name, "width=" + width + ",height=" + height + ",resizable=yes,scrollbars=yes");
    if (!opened) T.say("The browser blocked the window: allow pop-up windows for this site.", true);
    else opened.focus();
    return opened;
  }

  // Responses found by subject or text, listed under the search box; an empty search lists every
  // response the agent may use.
  function searchResponses(event) {
    event.preventDefault();
    var text = byId("srSearchText").value.trim();
    var list = byId("srFound");
    if (!text) {
      list.textContent = "";
      document.querySelectorAll("#srAll button.std-response").forEach(function (b) {
        var item = document.createElement("li");
        item.appendChild(b.cloneNode(true));
        list.appendChild(item);
      });
      byId("srFoundNone").hidden = list.children.length > 0;
      return;
    }
    function find(field) {
      var form = new URLSearchParams();
      form.set(field, text);
      return fetch("stdresponselist.orv?ID=-3", { method: "POST", credentials: "same-origin", body: form })
        .then(function (response) {
          return response.text().then(function (page) { return { status: response.status, page: page }; });
        })
        .then(function (got) {
          var answer = new DOMParser().parseFromString(got.page, "text/html");
          var refused = window.orv.answerError(got.status, answer);
          if (refused) throw new Error(refused);
          return Array.prototype.map.call(answer.querySelectorAll("tr[data-response]"), function (row) {
            return { id: row.dataset.response, subject: row.querySelector("td").textContent.trim() };
          });
        });
    }
    Promise.all([find("txtSubject"), find("txtContent")]).then(function (found) {
      var seen = {};
      list.textContent = "";
      found[0].concat(found[1]).forEach(function (r) {
        if (seen[r.id]) return;
        seen[r.id] = true;
        var item = document.createElement("li");
        var button = document.createElement("button");
        button.type = "button";
        button.className = "std-response";
        button.dataset.response = r.id;
        button.textContent = r.subject;
        item.appendChild(button);
        list.appendChild(item);
      });
      byId("srFoundNone").hidden = list.children.length > 0;
    }).catch(function (e) {
      T.say("The responses could not be searched: " + (e.message || "the server did not answer."), true);
    });
  }

  // -- Spelling: the agent's own text only (not the quote, not the signature) ----------------

  var spell = { text: null, findings: [], timer: 0, running: null, runningText: null };

  function ownText() {
    var doc = editor();
    var answer = doc && doc.getElementById("answer");
    // Spaces typed at the end of a line are kept as no-break spaces, which would join words.
    return answer ? answer.innerText.replace(/\u00a0/g, " ") : "";
  }

  function unescapeWord(text) { return unescapeScript(text || ""); }

  function wordPattern(word, doubled) {
    var w = word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    return new RegExp("(?<![\\p{L}\\p{N}_'])" + (doubled ? w + "\\s+" + w : w) +
                      "(?![\\p{L}\\p{N}_])", "gu");
  }

  // Replaces the word everywhere in the agent's own text, in its text nodes only.
  function replaceWord(finding, replacement) {
    var doc = editor();
    var answer = doc && doc.getElementById("answer");
    if (!answer) return;
    var walker = doc.createTreeWalker(answer, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode())
      node.data = node.data.replace(wordPattern(finding.word, finding.doubled), replacement);
  }

  function showFindings() {
    var panel = byId("spellFindings");
    var list = byId("spellList");
    list.textContent = "";
    spell.findings.forEach(function (finding, index) {
      var item = document.createElement("li");
      var word = document.createElement("b");
      word.textContent = finding.word;
      item.appendChild(word);
      item.appendChild(document.createTextNode(finding.doubled ? " (written twice) " : " "));
      var choices = finding.doubled ? [finding.word] : finding.suggestions;
      choices.forEach(function (choice) {
        var button = document.createElement("button");
        button.type = "button";
        button.className = "spell-fix";
        button.textContent = choice;
        button.addEventListener("click", function () {
          replaceWord(finding, choice);
          dropFinding(index);
        });
        item.appendChild(button);
        item.appendChild(document.createTextNode(" "));
      });
      var ignore = document.createElement("button");
      ignore.type = "button";
      ignore.className = "spell-ignore";
      ignore.textContent = "Keep";
      ignore.addEventListener("click", function () { dropFinding(index); });
      item.appendChild(ignore);
      if (!finding.doubled) {
        var add = document.createElement("button");
        add.type = "button";
        add.className = "spell-add";
        add.textContent = "Add to my dictionary";
        add.addEventListener("click", function () { addToDictionary(finding); });
        item.appendChild(document.createTextNode(" "));
        item.appendChild(add);
      }
      list.appendChild(item);
    });
    byId("spellCount").textContent = spell.findings.length === 1 ? "1 word to look at" :
      spell.findings.length + " words to look at";
    panel.hidden = spell.findings.length === 0;
  }

  function dropFinding(index) {
    spell.findings.splice(index, 1);
    spell.text = ownText();
    showFindings();
  }

  // The word is kept as written and never reported again to this agent.
  function addToDictionary(finding) {
    var url = "customdictionary.orv?AgentID=" + encodeURIComponent(composer().dataset.agent);
    var fields = window.orv.field("action", "insert") + window.orv.field("WORD", finding.word);
    T.postXML(url, fields, function (error) {
      if (error) {
        T.say("\u201c" + finding.word + "\u201d was not added to your dictionary: " + error, true);
        return;
      }
      var index = spell.findings.indexOf(finding);
      if (index >= 0) dropFinding(index);
      T.say("\u201c" + finding.word + "\u201d is in your dictionary now.", false);
    });
  }

  // Checks the agent's text unless it was checked as it stands. Resolves, whatever happens,
  // with {findings, failed, why}: a check overtaken by a later one (the agent typed on) answers
  // with the later one's result, and one the server does not answer in time counts as failed, so
  // nothing waiting for a check waits for ever.
  function checkSpelling() {
    var text = ownText();
    if (spell.running && spell.runningText === text) return spell.running;
    if (!spell.running && text === spell.text)
      return Promise.resolve({ findings: spell.findings, failed: false });
    if (!text.trim()) {
      spell.text = text;
      spell.findings = [];
      showFindings();
      return Promise.resolve({ findings: spell.findings, failed: false });
    }
    var form = new URLSearchParams();
    form.set("BODYTEXT", text);
    form.set("ishtml", "0");
    // The names of the ticket's contacts are no mistakes in a message to them.
    if (composer().dataset.newTicket !== "1") form.set("TicketID", composer().dataset.ticket || "0");
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, 30000);
    var running = fetch("spellcheck.orv", { method: "POST", credentials: "same-origin", body: form,
                                            signal: abort.signal })
      .then(function (response) {
        return response.text().then(function (page) { return { status: response.status, page: page }; });
      })
      .then(function (got) {
        var answer = new DOMParser().parseFromString(got.page, "text/html");
        var results = answer.getElementById("spellResults");
        if (!results) throw new Error(window.orv.answerError(got.status, answer));
        return Array.prototype.map.call(results.querySelectorAll("tr[data-word]"), function (row) {
          return {
            word: unescapeWord(row.getAttribute("data-word")),
            doubled: row.classList.contains("spell-double_word"),
            suggestions: Array.prototype.map.call(row.querySelectorAll(".spell-suggestion"), function (b) {
              return unescapeWord(b.getAttribute("data-word"));
            })
          };
        });
      })
      .then(function (findings) {
        if (running !== spell.running) return overtaken();
        spell.running = null;
        spell.text = text;
        spell.findings = findings;
        showFindings();
        return { findings: findings, failed: false };
      }, function (e) {
        if (running !== spell.running) return overtaken();
        spell.running = null;
        return { findings: [], failed: true,
                 why: e && e.name === "AbortError" ? "the server gave no answer in time." : e && e.message };
      })
      .finally(function () { clearTimeout(timer); });
    spell.running = running;
    spell.runningText = text;
    return running;
  }

  function overtaken() {
    return spell.running || { findings: spell.findings, failed: false };
  }

  // While the agent writes, the check follows a pause.
  function spellSoon() {
    clearTimeout(spell.timer);
    spell.timer = setTimeout(checkSpelling, 1200);
  }

  function spellCheck() {
    T.say("Checking the spelling...", false);
    checkSpelling().then(function (result) {
      if (result.failed) T.say("The spelling could not be checked: " + (result.why || "the server did not answer."), true);
      else if (!result.findings.length) T.say("No spelling problems in your text.", false);
      else T.say("The words to look at are listed below the text.", false);
    });
  }

  // Bold, italic, underline and colour apply to the selection in the body.
  function format(command, value) {
    var doc = editor();
    if (!doc) return;
    focusEditor();
    doc.execCommand(command, false, value === undefined ? null : value);
  }

  // -- Custom fields of the chosen ticket box -------------------------------------------------

  function showFields() {
    var holder = byId("ticketFields");
    if (!holder) return;
    holder.innerHTML = "";
    var box = byId("TICKETBOX").value;
    var values = {};
    children(children(data, "ticketfields")[0], "field").forEach(function (f) {
      values[f.getAttribute("tfid")] = f.getAttribute("datavalue");
    });
    children(data, "ticketfieldticketbox").forEach(function (f) {
      if (f.getAttribute("tbid") !== box || f.getAttribute("isviewed") === "0") return;
      var id = f.getAttribute("tfid");
      var label = document.createElement("label");
      label.textContent = f.getAttribute("tfname");
      label.htmlFor = "input" + id;
      var input = document.createElement("input");
      input.type = "text";
      input.id = "input" + id;
      input.className = "ticket-field";
      input.dataset.field = id;
      input.dataset.maxchars = "255";
      input.required = f.getAttribute("isrequired") === "1";
      input.value = id in values ? values[id]
        : f.getAttribute("setdefault") === "1" ? f.getAttribute("defaultvalue") || "" : "";
      holder.appendChild(label);
      holder.appendChild(input);
    });
  }

  // -- Send, save, leave ---------------------------------------------------------------------

  // Every wait for the server that the toolbar must not interrupt runs through here: the
  // toolbar is disabled while work (a function answering a promise) runs and enabled again
  // however it ends, and a press meanwhile starts nothing new.
  var pending = null;
  function whileBusy(work) {
    if (pending) return pending;
    var buttons = document.querySelectorAll("#composer .toolbar button");
    buttons.forEach(function (b) { b.disabled = true; });
    pending = Promise.resolve().then(work).catch(function (e) {
      T.say("Not done: " + (e && e.message || e), true);
    }).finally(function () {
      pending = null;
      buttons.forEach(function (b) { b.disabled = false; });
    });
    return pending;
  }

  // The fields of the composition as the page reads them.
  function compositionFields(action) {
    var form = composer();
    var F = window.orv.field;
    var value = function (id) { var e = byId(id); return e ? e.value : ""; };
    var fields = F("ACTION", action) + F("TICKETID", form.dataset.ticket) +
      F("MESSAGEID", form.dataset.message) + F("FOLDERID", form.dataset.folder || "0") +
      F("TICKETBOX", value("TICKETBOX")) + F("TICKETCATEGORY", value("TICKETCATEGORY")) +
      F("TICKETPRIORITY", value("TICKETPRIORITY")) + F("MESSAGEPRIORITY", "3") +
      F("OWNER", value("OWNER")) + F("SIGNATURE", value("SIGNATURE")) + F("USEHTML", "1") +
      F("CLOSETICKET", checked("CLOSETICKET")) + F("ROUTETOINBOX", checked("ROUTETOINBOX")) +
      F("READRECEIPT", checked("READRECEIPT")) +
      F("DELIVERYCONFIRMATION", checked("DELIVERYCONFIRMATION")) +
      F("FROM", value("FROM")) + F("TO", value("TO")) + F("CC", value("CC")) +
      F("BCC", value("BCC")) + F("SUBJECT", value("SUBJECT")) + F("BODY", bodyHtml());
    if (value("TICKETSTATE") !== "0") fields += F("TICKETSTATE", value("TICKETSTATE"));
    if (form.dataset.view) fields += F("TicketBoxView", form.dataset.view) +
      F("ParentTicketBoxView", form.dataset.view);
    document.querySelectorAll("input.ticket-field").forEach(function (input) {
      fields += F("input" + input.dataset.field, input.value);
    });
    return fields;
  }

  // The first field whose text is longer than its limit (scripts/orv.js marks it as typed).
  function tooLong() {
    return Array.prototype.filter.call(document.querySelectorAll("#composer [data-maxchars]"),
      function (field) { return field.validity.customError; })[0] || null;
  }

  function fieldName(field) {
    return field.labels && field.labels.length ? field.labels[0].textContent
                                               : field.getAttribute("aria-label") || field.name;
  }

  // Sends or saves the composition ("send", "save"); resolves true once the server took it.
  function post(action) {
    var missing = Array.prototype.filter.call(document.querySelectorAll("input.ticket-field"),
      function (i) { return i.required && !i.value.trim(); });
    if (action === "send" && missing.length) {
      T.say("Fill in " + missing.map(function (i) { return i.labels[0].textContent; }).join(", ") + ".", true);
      return Promise.resolve(false);
    }
    // Said here in words, before the server would refuse it.
    var long = tooLong();
    if (long) {
      T.say("Not " + (action === "save" ? "saved" : "sent") + ": " + fieldName(long) + ": " +
            long.validationMessage, true);
      long.focus();
      return Promise.resolve(false);
    }
    return whileBusy(function () {
      // A forced check stops a Send only for findings the agent has not seen yet; those shown
      // beside the text already, or a check that cannot run, let it go.
      var forced = action === "send" && composer().dataset.forceSpell === "1" && ownText() !== spell.text;
      return (forced ? checkSpelling() : Promise.resolve(null)).then(function (check) {
        if (check && !check.failed && check.findings.length) {
          T.say("Look at the words listed below the text, or press Send again to send it as written.", true);
          return false;
        }
        if (check) spell.text = ownText();
        return submit(action);
      });
    });
  }

  function submit(action) {
    return new Promise(function (resolve) {
      T.postXML(location.pathname + location.search, compositionFields(action), function (error, answer) {
        if (error) {
          // The server's words without its error code: the agent is writing, not reading a log.
          var words = (answer && window.orv.answerError(0, answer, true)) || error;
          T.say("Not " + (action === "save" ? "saved" : "sent") + ": " + words, true);
          resolve(false);
          return;
        }
        finished = true;
        T.refreshCounts();
        var queued = answer && answer.getElementsByTagName("Queued")[0];
        var said = action === "save" ? "The draft was saved." :
          queued && queued.getAttribute("Approval") === "1" ?
            "Sent for approval: the message goes out once it is approved." :
            "Sent: the message is queued in the Outbox.";
        T.say(said, false);
        window.orv.flash(said);
        backToTicket();
        resolve(true);
      });
    });
  }

  function backToTicket() {
    var form = composer();
    location.href = "tickethistory.orv?ShowTicketDetails=1&ShowBodies=1&ID=" +
      encodeURIComponent(form.dataset.ticket) + "&TicketBoxView=" + encodeURIComponent(form.dataset.view || "");
  }

  function releaseQuery() {
    var form = composer();
    return "unlockmsg.orv?ReleaseTicketLock=" + encodeURIComponent(form.dataset.ticket) +
      "&Message=" + encodeURIComponent(form.dataset.message);
  }

  // Leaves without a trace: the unsaved rows go and the ticket lock is given back.
  function discard() {
    var form = composer();
    finished = true;
    var request = new XMLHttpRequest();
    request.open("GET", releaseQuery());
    request.onloadend = function () {
      if (form.dataset.newTicket === "1") history.back();
      else backToTicket();
    };
    request.send();
  }

  // What the agent wrote, as one text to compare: the body and the typed fields.
  var written = null;
  function writing() {
    return JSON.stringify([bodyHtml()].concat(["TO", "CC", "BCC", "SUBJECT"].map(function (id) {
      var e = byId(id);
      return e ? e.value : "";
    })));
  }
  function changed() { return written !== null && !finished && writing() !== written; }

  // Leaving with something written asks first: keep it as a draft, discard it, or go on.
  function leave() {
    if (!changed()) {
      discard();
      return;
    }
    byId("leaveDialog").showModal();
  }

  function answerLeave(choice) {
    byId("leaveDialog").close();
    if (choice === "draft") post("save");
    else if (choice === "discard") discard();
    else focusEditor();
  }

  // -- Wiring --------------------------------------------------------------------------------

  document.addEventListener("DOMContentLoaded", function () {
    if (!composer()) return;
    var island = window.orv && window.orv.readDocXML();
    data = island ? island.getElementsByTagName("DATA")[0] || island.getElementsByTagName("data")[0] : null;
    if (composer().dataset.newTicket === "1") pickWritableBox();
    fillFrom();
    document.querySelectorAll("button.std-response").forEach(function (b) {
      b.textContent = unescapeScript(b.textContent);
    });
    var fieldsHolder = document.createElement("div");
    fieldsHolder.id = "ticketFields";
    fieldsHolder.className = "options";
    document.querySelector("#composer .side .options").after(fieldsHolder);
    showFields();
    byId("TICKETBOX").addEventListener("change", showFields);
    // Another signature is no writing of the agent's own.
    byId("SIGNATURE").addEventListener("change", function () {
      var unchanged = !changed();
      placeSignature();
      if (unchanged && written !== null) written = writing();
    });
    document.querySelectorAll("#leaveDialog button[data-leave]").forEach(function (b) {
      b.addEventListener("click", function () { answerLeave(b.dataset.leave); });
    });
    var search = byId("srSearch");
    if (search) search.addEventListener("submit", searchResponses);
    var frame = byId("BODYFRAME");
    if (frame.contentDocument && frame.contentDocument.readyState === "complete") prepareBody();
    frame.addEventListener("load", prepareBody);
  });

  document.addEventListener("click", function (event) {
    var response = event.target.closest("button.std-response");
    if (response) {
      insertResponse(response.dataset.response);
      return;
    }
    if (event.target.closest("#sideToggle")) {
      var open = composer().classList.toggle("side-open");
      byId("sideToggle").setAttribute("aria-expanded", open ? "true" : "false");
      return;
    }
    var button = event.target.closest("#composer button[data-action]");
    if (!button) return;
    var action = button.dataset.action;
    if (action === "leave") leave();
    else if (action === "spell") spellCheck();
    else if (action === "loadheldimages") showImages();
    else if (action === "print") openWindow("newmsg_print.orv", "printmessage", 760, 600);
    else if (action === "color") openWindow("colorselect.orv?field=BODYCOLOR", "colorselect", 360, 380);
    else post(action);
  });

  // Formatting buttons keep the selection in the body (no focus taken on mouse down).
  document.addEventListener("mousedown", function (event) {
    if (event.target.closest("#composer button[data-format], #colorButton")) event.preventDefault();
  });
  document.addEventListener("click", function (event) {
    var button = event.target.closest("#composer button[data-format]");
    if (button) format(button.dataset.format);
  });

  // The colour window hands over the chosen colour.
  window.addEventListener("message", function (event) {
    if (event.origin !== location.origin || !event.data || event.data.orv !== "color") return;
    if (event.data.field === "BODYCOLOR" && /^#[0-9a-f]{6}$/i.test(event.data.color))
      format("foreColor", event.data.color);
  });

  // The browser's own ways out (back, a reload, a click in the menu, closing the window) keep
  // what was written as a draft, which the agent finds in Drafts: the page posts it as it goes,
  // in a request that outlives the page and needs no answer. Such a request carries at most
  // 64 KiB, and the server keeps only what it could save: a composition that cannot go that way
  // (a long quoted mail, a field over its limit, no From address) has the browser ask first.
  var kKeepLimit = 60000;
  function keepRequest() {
    if (!byId("FROM").value || tooLong()) return null;
    var xml = '<?xml version="1.0" encoding="UTF-8"?><root><Form>' + compositionFields("keep") +
        "</Form></root>";
    return new Blob([xml]).size <= kKeepLimit ? xml : null;
  }

  // The request goes out through the application's frame when the composer is shown in it: that
  // frame stays as the composer goes, and its counts (Drafts) are shown again once the draft is
  // kept. A save or send on its way already carries the text, and a window closed without
  // anything written gives back the ticket lock and the unsaved rows.
  function keepOrRelease() {
    var xml = changed() && keepRequest();
    if (!xml) {
      if (navigator.sendBeacon) navigator.sendBeacon(orvToken.withToken(releaseQuery()));
      return;
    }
    var owner = window;
    try {
      if (window.top.orvFrame) owner = window.top;
    } catch (e) { /* a window of its own */ }
    var url = orvToken.withToken(location.pathname + location.search +
                                 (location.search ? "&" : "?") + "POSTXML=1");
    owner.fetch(url, { method: "POST", keepalive: true, credentials: "same-origin",
                       headers: { "Content-Type": "text/xml; charset=utf-8" }, body: xml })
      .then(owner.orvFrame ? owner.orvFrame.refreshCounts : null, function () {});
    // A page the browser brings back from its cache goes on from the kept draft.
    written = writing();
  }

  window.addEventListener("beforeunload", function (event) {
    if (!changed() || pending || keepRequest()) return;
    event.preventDefault();
    event.returnValue = "";
  });

  window.addEventListener("pagehide", function () {
    if (finished || !composer() || pending) return;
    keepOrRelease();
  });

  // A response list opened beside the composer inserts a response it shows.
  window.orvComposer = { insertResponse: insertResponse };
})();
