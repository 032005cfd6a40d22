export * from './fields.ts';
export * from './definition.ts';
export * from './legacy.ts';
export * from './validate.ts';
export * from './templates.ts';
export * from './records.ts';
