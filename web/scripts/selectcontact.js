// Choosing a contact hands it to the window that asked and closes this one.
document.querySelectorAll("button[data-contact]").forEach(function (button) {
  button.addEventListener("click", function () {
    if (window.opener && window.opener.chooseContact) window.opener.chooseContact(button.dataset.contact);
    window.close();
  });
});
