import { expect, test } from 'vitest';
import { parseMultipart } from './multipart.ts';

/** A body exactly as a browser's FormData encodes it, read back through the platform's own Response. */
async function encoded(form: FormData): Promise<{ body: Buffer; type: string }> {
  const request = new Request('http://127.0.0.1/', { method: 'POST', body: form });
  return { body: Buffer.from(await request.arrayBuffer()), type: request.headers.get('content-type')! };
}

test('parts come back with their names, file names, types and exact bytes', async () => {
  const bytes = Uint8Array.from([0x25, 0x50, 0x44, 0x46, 0x0d, 0x0a, 0x2d, 0x2d, 0x00, 0xff, 0x0d, 0x0a]);
  const form = new FormData();
  form.append('note', 'écart du soir');
  form.append('file', new Blob([bytes], { type: 'application/pdf' }), 'reçu "caisse".pdf');
  const { body, type } = await encoded(form);
  const parts = parseMultipart(body, type);
  expect(parts.map((part) => [part.name, part.filename, part.contentType])).toEqual([
    ['note', null, 'text/plain'],
    ['file', expect.stringMatching(/^reçu .+caisse.+\.pdf$/), 'application/pdf'],
  ]);
  expect(parts[0]!.data.toString('utf8')).toBe('écart du soir');
  expect([...parts[1]!.data]).toEqual([...bytes]);
});

test.each([
  ['not a form', 'application/json', 'x', 'MULTIPART_REQUIRED'],
  ['no opening boundary', 'multipart/form-data; boundary=abc', 'nothing here', 'MULTIPART_INVALID'],
  ['cut before its end', 'multipart/form-data; boundary=abc', '--abc\r\nContent-Disposition: form-data; name="file"\r\n\r\npartial', 'MULTIPART_INVALID'],
  ['a part without a name', 'multipart/form-data; boundary=abc', '--abc\r\nContent-Type: text/plain\r\n\r\nx\r\n--abc--\r\n', 'MULTIPART_INVALID'],
])('%s is refused', (_name, type, body, code) => {
  expect(() => parseMultipart(Buffer.from(body), type)).toThrow(code);
});
