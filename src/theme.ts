/**
 * Design tokens shared by every screen of the till and of the customer display. Each value is
 * given here once; `theme-sheet.ts` publishes them as style variables.
 */
export const colors = {
  brand: { 950: '#012a2b', 900: '#0b3b3a', 800: '#134e4a', 700: '#1d625d' },
  accent: '#77f584',
  mint: '#acffb4',
  highlight: '#ffff80',
  neutral: {
    0: '#ffffff',
    25: '#faf7f2',
    50: '#f4eee6',
    100: '#ebe3d8',
    200: '#ddd2c4',
    300: '#c4b6a5',
    400: '#73685c',
    500: '#6b6259',
    600: '#595653',
    700: '#3d3833',
    900: '#001b1c',
  },
  beige: { 200: '#f3e2d2', 300: '#e2d2c3', 400: '#cfc0b3' },
  status: {
    success: { text: '#146b34', surface: '#e3f5dc', inverse: '#77f584' },
    warning: { text: '#ad4d00', surface: '#ffe9d6', inverse: '#ffd36b' },
    danger: { text: '#a8200d', surface: '#fde6df', inverse: '#ff9c9c' },
    info: { text: '#1f4e79', surface: '#e1edfa', inverse: '#9cc8f0' },
    neutral: { text: '#57504a', surface: '#f1ebe2', inverse: '#d0d9d6' },
  },
  money: { in: '#146b34', out: '#a8200d' },
  training: { base: '#3D2C8D', ink: '#2A1D6B', surface: '#ECE8FA' },
  customerDisplay: '#004B3D',
  chart: ['#0e6a66', '#3fbf55', '#e0a100', '#7b61c9', '#3b8ac4', '#e0684b', '#8a9a2b', '#627574'],
  category: {
    vehicles: '#dcf9f1',
    parts: '#b4f1de',
    accessories: '#d6ffdc',
    apparel: '#ffff80',
    shop: '#ffffc1',
    workshop: '#acffb4',
    rental: '#fae3c7',
    other: '#eff9f5',
  },
  scrim: 'rgba(28, 22, 14, 0.34)',
} as const;

export const font = {
  family: {
    sans: '"DM Sans", system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif',
    mono: '"DM Mono", ui-monospace, SFMono-Regular, Menlo, Consolas, "Liberation Mono", monospace',
  },
  size: { caption: '12px', body: '14px', md: '16px', section: '20px', title: '24px', hero: '32px', display1: '40px', display2: '52px', display3: '64px' },
  weight: { regular: 400, medium: 500, semibold: 600, bold: 700 },
  lineHeight: { none: 1, tight: 1.2, normal: 1.5, relaxed: 1.6 },
} as const;

const LATIN =
  'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';
const LATIN_EXT =
  'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF';

/** The bundled WOFF2 files under `/fonts/`: latin and latin-ext cover the eight languages. */
export const fontFiles = [
  { family: 'DM Sans', weight: '400 700', file: 'dm-sans-latin.woff2', range: LATIN },
  { family: 'DM Sans', weight: '400 700', file: 'dm-sans-latin-ext.woff2', range: LATIN_EXT },
  { family: 'DM Mono', weight: '400', file: 'dm-mono-latin-400.woff2', range: LATIN },
  { family: 'DM Mono', weight: '400', file: 'dm-mono-latin-ext-400.woff2', range: LATIN_EXT },
  { family: 'DM Mono', weight: '500', file: 'dm-mono-latin-500.woff2', range: LATIN },
  { family: 'DM Mono', weight: '500', file: 'dm-mono-latin-ext-500.woff2', range: LATIN_EXT },
] as const;

export const space = { xxs: '2px', xs: '4px', sm: '8px', md: '12px', lg: '16px', xl: '20px', xxl: '24px', xxxl: '28px', huge: '32px' } as const;

/** The style sheet's own spacing scale, `--scale-1` to `--scale-10`. */
export const scale = ['4px', '8px', '12px', '16px', '20px', '24px', '32px', '40px', '48px', '64px'] as const;

export const radius = { control: '8px', controlSm: '5px', panel: '14px', dialog: '20px', pill: '999px' } as const;
export const borderWidth = { control: '1px' } as const;

export const elevation = {
  card: '0 1px 2px rgba(74, 52, 28, 0.08), 0 1px 1px rgba(74, 52, 28, 0.04)',
  raised: '0 4px 12px rgba(74, 52, 28, 0.12), 0 1px 3px rgba(74, 52, 28, 0.08)',
  dialog: '0 16px 48px rgba(74, 52, 28, 0.22), 0 4px 12px rgba(74, 52, 28, 0.1)',
} as const;

/** Stacking order: an unsaved-changes dialog covers the dialog that raised it; toasts cover all. */
export const layer = {
  sticky: 50,
  dropdown: 100,
  drawer: 300,
  modal: 400,
  menu: 450,
  unsaved: 460,
  tour: 475,
  trainingDialog: 480,
  trainingBand: 490,
  toast: 500,
  // A till the service refuses updates before anything else.
  forcedUpdate: 600,
} as const;

export const layout = {
  railOpen: '220px',
  railCollapsed: '72px',
  topBar: '52px',
  pagePadding: '24px',
  sheet: { sm: '640px', md: '960px', lg: '1120px' },
  dialog: { sm: '400px', md: '560px', lg: '720px', default: '460px' },
  popover: { min: '240px', max: '480px' },
  field: { xs: '120px', sm: '240px', md: '400px', lg: '640px' },
} as const;

export type Density = 'standard' | 'touch';

export const density = {
  standard: {
    control: { sm: '32px', md: '36px', lg: '44px' },
    controlPadding: '12px',
    row: { single: '40px', double: '52px' },
    fontSize: '14px',
    lineHeight: '20px',
    icon: '18px',
    tapGap: '8px',
    switch: { width: '36px', height: '20px' },
    tile: { min: '180px', max: '220px' },
  },
  touch: {
    control: { sm: '44px', md: '48px', lg: '56px' },
    controlPadding: '16px',
    row: { single: '56px', double: '64px' },
    fontSize: '16px',
    lineHeight: '24px',
    icon: '20px',
    tapGap: '12px',
    switch: { width: '48px', height: '28px' },
    tile: { min: '168px', max: '210px' },
  },
} as const satisfies Record<Density, unknown>;

/** Timings of scripted effects (milliseconds) and their curves. */
export const motion = {
  duration: { flash: 70, fast: 120, base: 160, emphasis: 200, panel: 240 },
  curve: {
    enter: 'cubic-bezier(0.22, 1, 0.36, 1)',
    exit: 'cubic-bezier(0.4, 0, 1, 1)',
    standard: 'cubic-bezier(0.2, 0, 0, 1)',
  },
} as const;

/** Timings of style-sheet transitions; all become 0 s under reduced motion. */
export const transition = {
  duration: { fast: '80ms', base: '160ms', slow: '220ms', slide: '220ms', long: '360ms', xlong: '600ms', build: '520ms', float: '7s', stagger: '90ms' },
  curve: {
    standard: 'cubic-bezier(0.2, 0, 0, 1)',
    enter: 'cubic-bezier(0, 0, 0, 1)',
    exit: 'cubic-bezier(0.3, 0, 1, 1)',
    spring: 'cubic-bezier(0.34, 1.3, 0.64, 1)',
  },
} as const;

/** The style variable holding a token, e.g. `cssVar('color', 'brand', 800)`. */
export function cssVar(...path: (string | number)[]): string {
  return `var(--${path.map(kebab).join('-')})`;
}

export function kebab(part: string | number): string {
  return String(part).replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
}
