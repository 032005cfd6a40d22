import type { DeclaredMarkingRow, MarkingRow } from '@tarvo/caisse-core';

// Sample rows to declare: complete owners, gaps, an unspecified older sale and releases.
const unit = (id: string, fnuci: string, serial: string, product: string, variant: string | null) => ({
  sale_line_unit_id: id, fnuci, serial_number: serial, product_name: product, variant_label: variant,
});

export const ROWS_TO_DECLARE: MarkingRow[] = [
  { ...unit('u1', 'FC4K7M2P9Q', 'WBK-2291', 'VTC Riverside 500', 'Taille L'), event: 'assignment', marking_origin: 'applied', sold_at: '2026-12-26T10:12:00Z', assigned_at: '2026-12-26T10:12:00Z', receipt_number: 'T-000412', customer_id: 'c1', owner_name: 'Inès Roux', owner_changed: false, gaps: [] },
  { ...unit('u2', 'FC8Z3N1R5T', 'GTR-7781', 'Vélo cargo Long Tail', null), event: 'assignment', marking_origin: 'transfer', sold_at: '2026-12-24T15:40:00Z', assigned_at: '2026-12-24T15:40:00Z', receipt_number: 'T-000398', customer_id: 'c2', owner_name: 'Paul Mercier', owner_changed: true, gaps: ['address'] },
  { ...unit('u3', 'FC2B6V9X4L', 'SCO-1045', 'VAE urbain E-City', 'Noir'), event: 'assignment', marking_origin: 'preexisting', sold_at: '2026-12-20T09:05:00Z', assigned_at: '2026-12-20T09:05:00Z', receipt_number: 'T-000377', customer_id: null, owner_name: null, owner_changed: false, gaps: ['customer'] },
  { ...unit('u4', 'FC1H5J8K3D', 'MTB-3302', 'VTT Rockrider ST 540', 'Taille M'), event: 'release', marking_origin: 'applied', released_at: '2026-12-19T17:30:00Z', release_reason: 'restock' },
  { ...unit('t1', 'FC9W2E7R6Y', 'LPR-0815', 'Lapierre Sensium 300', null), event: 'release', marking_origin: null, released_at: '2026-12-18T11:00:00Z', release_reason: 'trade_in' },
  { ...unit('u5', 'FC6T4Y1U8I', 'OLD-0042', 'Vélo de ville Classic', null), event: 'assignment', marking_origin: null, sold_at: '2025-03-02T14:00:00Z', assigned_at: '2025-03-02T14:00:00Z', receipt_number: 'T-000021', customer_id: 'c3', owner_name: 'Coursiers Lyonnais SARL', owner_changed: false, gaps: [] },
];

export const DECLARED_ROWS: DeclaredMarkingRow[] = [
  { ...ROWS_TO_DECLARE[0]!, id: 'd1', declared_on: '2026-12-15', author_name: 'Camille Démo', note: 'Dépôt de mi-décembre' },
];
