import { expect, test } from 'vitest';
import { TEST_HASH_COST, startStandin } from '../testing/fixture.ts';
import { verifyChain, readChain } from '../journal/chain.ts';
import { seedDemo } from '../seed.ts';
import { rowsToDeclare } from './marking-rows.ts';

test('the demo sells marked bikes in Annecy: a complete owner, an owner with gaps and an unspecified older sale, sealed in their own chain', async () => {
  const standin = await startStandin();
  try {
    seedDemo(standin.db, { password: '', pin: '' }, new Date(), TEST_HASH_COST);
    const annecy = (standin.db.prepare("SELECT id FROM establishments WHERE name = 'Cycles Démo Annecy'").get() as { id: string }).id;
    const rows = rowsToDeclare(standin.db, annecy);
    expect(rows.map((row) => [row.fnuci, row.marking_origin, row.owner_name, row.gaps])).toEqual([
      ['FC3N8R1T6V', 'preexisting', 'Paul', ['last_name', 'address']],
      ['FC7K2M9P4Q', 'applied', 'Inès Roux', []],
      ['FC5B2X7L9D', null, 'Inès Roux', []],
    ]);
    const till = (standin.db.prepare('SELECT id FROM registers WHERE establishment_id = ?').get(annecy) as { id: string }).id;
    expect(verifyChain(readChain(standin.db, annecy, till)).valid).toBe(true);
  } finally {
    await standin.close();
  }
});
