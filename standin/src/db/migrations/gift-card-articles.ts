/**
 * Shops made before gift cards were sold have no gift-card article: each shop without one gets it,
 * as a new shop does (`seedGiftCardArticle`). A shop that has it keeps it; run again, nothing changes.
 */
export const giftCardArticles = `
  INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, is_system, system_kind, created_at, updated_at)
  SELECT lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-'
           || substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))),
         shop.id, 'service', 'Carte cadeau', NULL, 0, NULL, 1, 1, 'system_gift_card',
         strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
    FROM establishments shop
   WHERE NOT EXISTS (SELECT 1 FROM products p WHERE p.establishment_id = shop.id AND p.system_kind = 'system_gift_card');
`;
