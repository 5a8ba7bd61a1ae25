// Every script error of the page is shown on it, in the element "page-errors", so that a map
// that could not be drawn says why (and a test reading the page sees it).
(function () {
  'use strict';
  var pending = [];
  function show(text) {
    var list = document.getElementById('page-errors');
    if (!list) {
      pending.push(text);
      return;
    }
    var item = document.createElement('li');
    item.textContent = text;
    list.appendChild(item);
    list.hidden = false;
  }
  window.addEventListener('error', function (event) {
    show((event.message || 'error') + ' (line ' + (event.lineno || 0) + ')');
  });
  window.addEventListener('unhandledrejection', function (event) {
    show(String(event.reason));
  });
  document.addEventListener('DOMContentLoaded', function () {
    pending.splice(0).forEach(show);
  });
})();
