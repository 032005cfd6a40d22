// Runs first, before any module: web views without an `Iterator` global would make the PDF
// renderer's module throw while it is evaluated, and the till would open on a blank window.
(function () {
  if (typeof globalThis.Iterator !== 'undefined') return;
  var shared = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
  var Iterator = function Iterator() {
    throw new TypeError('Abstract class Iterator not directly constructable');
  };
  Object.defineProperty(Iterator, 'prototype', { value: shared, writable: false });
  Object.defineProperty(shared, 'constructor', { value: Iterator, writable: true, configurable: true });
  globalThis.Iterator = Iterator;
})();
