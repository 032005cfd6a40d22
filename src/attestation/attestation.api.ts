import type { AttestationPreviewRequest, AttestationSignatureRequest, AttestationState } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { callService } from '../services/remote-call.ts';
import { exportedFile } from '../stock/stock.api.ts';

export const fetchAttestation = () => callService<AttestationState>('/attestation');

export const signAttestation = (request: AttestationSignatureRequest) => callService<AttestationState>('/attestation/sign', { method: 'POST', body: request });

const postJson = (body: unknown): RequestInit => ({ method: 'POST', body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });

export const attestationPreview = (request: AttestationPreviewRequest) => exportedFile('/attestation/preview', 'attestation-apercu.pdf', postJson(request));

export const volet1File = () => exportedFile('/attestation/volet1', 'attestation-volet1.pdf');

export const signatureFile = (id: string) => exportedFile(`/attestation/signatures/${pathPart(id)}/pdf`, 'attestation.pdf');
