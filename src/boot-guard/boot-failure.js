// Paints a plain repair screen when the interface fails to load or evaluate before it mounts.
// It may use nothing of the interface: texts and colours are written here.
(function () {
  var TEXTS = {
    fr: ["La caisse n'a pas pu démarrer", "Lancez une recherche de mise à jour. Si l'écran revient, appelez le support et communiquez-lui le message ci-dessous.", 'Rechercher une mise à jour', 'Redémarrer', 'Recherche en cours…', 'Aucune mise à jour disponible.'],
    en: ['The till could not start', 'Check for an update. If this screen comes back, call support and give them the message below.', 'Check for an update', 'Restart', 'Checking…', 'No update available.'],
    de: ['Die Kasse konnte nicht starten', 'Suchen Sie nach einem Update. Erscheint dieser Bildschirm erneut, rufen Sie den Support an und nennen Sie die Meldung unten.', 'Nach Update suchen', 'Neu starten', 'Suche läuft…', 'Kein Update verfügbar.'],
    es: ['La caja no pudo iniciarse', 'Busque una actualización. Si esta pantalla vuelve a aparecer, llame al soporte y facilíteles el mensaje de abajo.', 'Buscar una actualización', 'Reiniciar', 'Buscando…', 'No hay ninguna actualización disponible.'],
    it: ['La cassa non è riuscita ad avviarsi', "Cerca un aggiornamento. Se questa schermata ricompare, chiama l'assistenza e comunica il messaggio qui sotto.", 'Cerca un aggiornamento', 'Riavvia', 'Ricerca in corso…', 'Nessun aggiornamento disponibile.'],
    nl: ['De kassa kon niet opstarten', 'Zoek naar een update. Komt dit scherm terug, bel dan de support en geef hun de melding hieronder.', 'Zoeken naar een update', 'Opnieuw starten', 'Bezig met zoeken…', 'Geen update beschikbaar.'],
    pl: ['Nie udało się uruchomić kasy', 'Wyszukaj aktualizację. Jeśli ten ekran pojawi się ponownie, zadzwoń do pomocy technicznej i podaj poniższy komunikat.', 'Wyszukaj aktualizację', 'Uruchom ponownie', 'Wyszukiwanie…', 'Brak dostępnych aktualizacji.'],
    pt: ['A caixa não conseguiu iniciar', 'Procure uma atualização. Se este ecrã voltar a aparecer, ligue para o suporte e comunique a mensagem abaixo.', 'Procurar uma atualização', 'Reiniciar', 'A procurar…', 'Nenhuma atualização disponível.'],
  };
  var painted = false;

  function texts() {
    try {
      var language = window.localStorage.getItem('caisse.language');
      if (language && Object.prototype.hasOwnProperty.call(TEXTS, language)) return TEXTS[language];
    } catch (ignored) {
      // storage refused: French
    }
    return TEXTS.fr;
  }

  function bridge() {
    var host = window.__TARVO_HOST__;
    return host && typeof host.invoke === 'function' ? host : null;
  }

  function element(tag, style, text) {
    var node = document.createElement(tag);
    node.setAttribute('style', style);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function paint(detail) {
    var root = document.getElementById('root');
    if (painted || !root || root.hasChildNodes()) return;
    painted = true;
    var t = texts();
    var font = 'font-family: "DM Sans", system-ui, sans-serif; color: #1d2433;';
    var box = element('div', font + 'max-width: 560px; margin: 12vh auto; padding: 24px; line-height: 1.5;');
    box.appendChild(element('h1', 'color: #c0262d; font-size: 22px; margin: 0 0 12px;', t[0]));
    box.appendChild(element('p', 'margin: 0 0 20px;', t[1]));
    var actions = element('div', 'display: flex; gap: 12px; align-items: center; flex-wrap: wrap; margin-bottom: 20px;');
    var button = 'font: inherit; padding: 10px 16px; border-radius: 8px; border: 1px solid #1d2433; background: #fff; cursor: pointer;';
    var status = element('span', 'color: #4a5263;', '');
    var host = bridge();
    if (host) {
      var update = element('button', button + 'background: #1d2433; color: #fff;', t[2]);
      update.type = 'button';
      update.addEventListener('click', function () {
        update.disabled = true;
        update.textContent = t[4];
        status.textContent = '';
        var done = function (message) {
          status.textContent = message;
          update.disabled = false;
          update.textContent = t[2];
        };
        Promise.resolve()
          .then(function () { return host.invoke('retry_update_now', {}); })
          .then(function () { done(t[5]); }, function (error) { done(error && error.message ? error.message : String(error)); });
      });
      actions.appendChild(update);
    }
    var restart = element('button', button, t[3]);
    restart.type = 'button';
    restart.addEventListener('click', function () { window.location.reload(); });
    actions.appendChild(restart);
    actions.appendChild(status);
    box.appendChild(actions);
    box.appendChild(element('pre', 'white-space: pre-wrap; word-break: break-word; background: #f3f4f6; padding: 12px; border-radius: 8px; font-size: 13px;', detail));
    root.appendChild(box);
  }

  window.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target !== window && target.nodeType === 1) {
      paint('Failed to load ' + (target.src || target.href || target.nodeName));
      return;
    }
    paint((event.message || 'Unknown error') + '\n' + (event.filename || '') + ':' + (event.lineno || 0));
  }, true);
})();
