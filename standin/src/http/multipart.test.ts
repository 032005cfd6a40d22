import { describe, expect, it } from 'vitest';
import { parseMultipart, sniffType } from './multipart.ts';

const form = (boundary: string, parts: string[]) => Buffer.from(`${parts.map((part) => `--${boundary}\r\n${part}\r\n`).join('')}--${boundary}--\r\n`, 'latin1');

describe('multipart forms', () => {
  it('reads text fields and files, keeping file bytes as sent', () => {
    const body = form('xYz', [
      'Content-Disposition: form-data; name="kind"\r\n\r\nnotice',
      'Content-Disposition: form-data; name="file"; filename="a b.pdf"\r\nContent-Type: application/pdf\r\n\r\n%PDF-1.4\r\n\x00\xff--xY',
    ]);
    const upload = parseMultipart('multipart/form-data; boundary="xYz"', body);
    expect(upload.fields).toEqual({ kind: 'notice' });
    expect(upload.files.file).toMatchObject({ fileName: 'a b.pdf', declaredType: 'application/pdf' });
    expect(upload.files.file!.data.equals(Buffer.from('%PDF-1.4\r\n\x00\xff--xY', 'latin1'))).toBe(true);
  });

  it.each([
    ['no content type', undefined, form('b', [])],
    ['another content type', 'application/json', form('b', [])],
    ['no boundary', 'multipart/form-data', form('b', [])],
    ['a cut body', 'multipart/form-data; boundary=b', Buffer.from('--b\r\nContent-Disposition: form-data; name="x"\r\n\r\nunfinished')],
    ['a body of another boundary', 'multipart/form-data; boundary=b', form('c', ['Content-Disposition: form-data; name="x"\r\n\r\n1'])],
  ])('refuses %s', (_, type, body) => {
    expect(() => parseMultipart(type, body)).toThrow('INVALID_MULTIPART');
  });

  it.each([
    [Buffer.from([0xff, 0xd8, 0xff, 0xe0]), 'image/jpeg'],
    [Buffer.from('89504e470d0a1a0a', 'hex'), 'image/png'],
    [Buffer.from('RIFF\x00\x00\x00\x00WEBPVP8 ', 'latin1'), 'image/webp'],
    [Buffer.from('%PDF-1.7'), 'application/pdf'],
    [Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'), null],
    [Buffer.from('RIFF\x00\x00\x00\x00WAVE', 'latin1'), null],
  ])('sees %s as %s', (data, type) => {
    expect(sniffType(data)).toBe(type);
  });
});
