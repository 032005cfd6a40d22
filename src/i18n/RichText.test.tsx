import { render } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { createTranslations } from './engine';
import { RichText } from './RichText';

function renderText(template: string, values: Record<string, unknown>) {
  const { i18n } = createTranslations();
  i18n.addResource('fr', 'translation', 'test.greeting', template);
  return render(
    <I18nextProvider i18n={i18n}>
      <p data-testid="text">
        <RichText i18nKey="test.greeting" values={values} tags={{ name: <strong />, b: <em /> }} />
      </p>
    </I18nextProvider>,
  ).getByTestId('text');
}

describe('RichText', () => {
  it('renders the tags of the template as elements', () => {
    const text = renderText('Bonjour <name>{{name}}</name>, <b>merci</b> !', { name: 'Léa' });
    expect(text.innerHTML).toBe('Bonjour <strong>Léa</strong>, <em>merci</em> !');
  });

  it('keeps a tag inside a value as text', () => {
    const text = renderText('Client <name>{{name}}</name>', { name: '<b>x</b><img src=x onerror=alert(1)>' });
    expect(text.querySelectorAll('em, img')).toHaveLength(0);
    expect(text.querySelector('strong')?.textContent).toBe('<b>x</b><img src=x onerror=alert(1)>');
  });

  it('formats values and picks the plural form inside tags', () => {
    const { i18n } = createTranslations();
    i18n.addResources('fr', 'translation', { 'test.items_one': '<b>{{count, number}}</b> article', 'test.items_other': '<b>{{count, number}}</b> articles' });
    const { container } = render(
      <I18nextProvider i18n={i18n}>
        <RichText i18nKey="test.items" values={{ count: 1234 }} tags={{ b: <em /> }} />
      </I18nextProvider>,
    );
    expect(container.innerHTML).toBe(`<em>${new Intl.NumberFormat('fr').format(1234)}</em> articles`);
  });

  it('keeps tags the text does not use as text', () => {
    const text = renderText('A <i>b</i> c', {});
    expect(text.textContent).toBe('A <i>b</i> c');
    expect(text.children).toHaveLength(0);
  });
});
