/** The guided exercises of training mode, by id; they arrive with the exercise runner. */
export const KNOWN_EXERCISES: readonly string[] = [];

export const isKnownExercise = (id: unknown): id is string => typeof id === 'string' && KNOWN_EXERCISES.includes(id);
