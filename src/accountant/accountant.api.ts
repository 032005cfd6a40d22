import type { AccountantSettings, AccountantSource } from '@tarvo/caisse-core';
import { callService } from '../services/remote-call.ts';

export type { AccountantSettings };

/** A file held by the service for one send: how it will travel to the accountant. */
export interface StagedFile {
  id: string;
  file_name: string;
  file_size: number;
  delivery: 'attachment' | 'link';
  compressed: boolean;
  link_expires_at: string | null;
}

export interface SendPreview {
  subject: string;
  html: string;
}

const path = (id: string, act: 'preview' | 'send') => `/accountant-sends/${encodeURIComponent(id)}/${act}`;
/** A blank note is no note. */
const messageBody = (message: string) => (message.trim() ? { message } : {});

export const fetchAccountantSettings = () => callService<AccountantSettings>('/establishments/me/accountant');

/** A list sent again clears its addresses' undeliverable marks. */
export const saveAccountantSettings = (change: { emails: readonly string[]; software: string | null }) =>
  callService<AccountantSettings>('/establishments/me/accountant', { method: 'PUT', body: change });

export function stageUpload(name: string, blob: Blob): Promise<StagedFile> {
  const form = new FormData();
  form.append('file', blob, name);
  return callService<StagedFile>('/accountant-sends/stage', { body: form });
}

export const stageStored = (source: AccountantSource, sourceId: string) =>
  callService<StagedFile>('/accountant-sends/stage-stored', { body: { source, source_id: sourceId } });

export const previewSend = (id: string, message: string) => callService<SendPreview>(path(id, 'preview'), { body: messageBody(message) });

export const sendStaged = (id: string, message: string) => callService<{ sent_to: string[] }>(path(id, 'send'), { body: messageBody(message) });
