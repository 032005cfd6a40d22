// Sells in the real till of a packaged release until the interface offers an update, then lets
// it install: signs in, opens the drawer, puts an article on the ticket and says so; once the
// top bar's update badge shows, clears the ticket, which opens the prompt; installs from it.
// Each step is one line "E2E {json}"; the case (window.__UPDATE_CASE__) is written in front of
// this script by the test.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  const scenario = window.__UPDATE_CASE__;
  const report = (out) => console.log('E2E ' + JSON.stringify(out));
  const byTestId = (id) => document.querySelector(`[data-testid="${id}"]`);
  const waitFor = (find, what, seconds = 30) => new Promise((resolve, reject) => {
    const started = Date.now();
    const tick = () => {
      const found = find();
      if (found) resolve(found);
      else if (Date.now() - started > seconds * 1000) reject(new Error(`no ${what}`));
      else setTimeout(tick, 50);
    };
    tick();
  });
  const element = (id, seconds) => waitFor(() => byTestId(id), id, seconds);
  const type = async (id, text) => {
    const input = await element(id);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const click = async (id, text) => {
    const target = await waitFor(
      () => [...document.querySelectorAll(`[data-testid="${id}"]`)].find((node) => !text || node.textContent.trim() === text),
      `${id} ${text ?? ''}`,
    );
    target.click();
  };

  window.addEventListener('load', async () => {
    try {
      const version = await host.invoke('plugin:app|version');
      if (version !== scenario.from) {
        report({ phase: 'restarted', version });
        await host.invoke('plugin:window|close', { label: 'main' });
        return;
      }
      await type('sign-in-email', scenario.email);
      await type('sign-in-password', scenario.password);
      await click('sign-in-submit');
      await click('pick-establishment', scenario.shop);
      await click('register-card', undefined);
      await element('top-bar-session');
      if (byTestId('top-bar-open-register')) {
        await click('top-bar-open-register');
        await type('open-session-float', '100');
        await click('open-session-confirm');
      }
      await click('catalogue-tile');
      await element('ticket-line');
      report({ phase: 'selling', version });

      // The test publishes the release now and tells the till through the change stream.
      const badge = await element('update-badge', 90);
      report({ phase: 'badge', badge: badge.textContent, prompt: byTestId('update-prompt') !== null });

      await click('clear-ticket');
      await click('confirm-clear');
      const prompt = await element('update-prompt');
      const digest = await element('update-digest');
      report({ phase: 'prompt', title: prompt.querySelector('h2').textContent, digest: digest.textContent });

      // The progress may show only briefly over loopback: whatever appears is recorded.
      const seen = new Set();
      new MutationObserver(() => {
        const progress = byTestId('update-progress');
        if (progress) seen.add(progress.textContent);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
      await click('update-install');
      await waitFor(() => seen.size > 0, 'update progress');
      report({ phase: 'installing', progress: [...seen] });
    } catch (error) {
      report({ failure: String(error && error.message), page: document.body.innerText.slice(0, 2000) });
      await host.invoke('plugin:window|close', { label: 'main' });
    }
  });
})();
