import './email.css';

/** An e-mail's HTML as its reader will see it, in a frame granted no rights: no script, form, navigation or access to the page. */
export function EmailPreviewFrame({ html, title, testId }: { html: string; title: string; testId?: string }) {
  return <iframe className="tv-email__preview-frame" sandbox="" srcDoc={html} title={title} data-testid={testId} />;
}
