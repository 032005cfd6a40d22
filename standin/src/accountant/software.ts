// The accounting formats an accountant's software may be set to: every format of the accounting
// exports, offered or still to come.
export const ACCOUNTANT_SOFTWARE_IDS: readonly string[] = ['csv', 'fec', 'ebp', 'cegid_loop', 'sage_pnm', 'cegid_quadra', 'quickbooks'];
