import type { MessageTree } from '../types'

// Texts of the in-progress record and of the capture box's save questions.
export default {
  recordPage: {
    capture: {
      pendingContinue: 'Guardar de todos modos',
      pendingCancel: 'Cancelar',
    },
    open: {
      card: 'Registro en curso',
      label: 'En curso · empezó {start} · lleva {elapsed}',
      startOnDay: '{day}/{month} {time}',
      elapsedHours: '{hours} h {minutes} min',
      elapsedMinutes: '{minutes} min',
      overdue:
        'Han pasado más de 24 horas. Descártalo y escribe en el cuadro las horas completas de inicio y fin.',
      end: 'Terminar',
      discard: 'Descartar',
      keep: 'Conservar',
      discardPrompt: 'Al descartarlo no se crea ningún registro',
      endPrompt: '¿Terminar «{content}» a las {time}?',
      cancel: 'Cancelar',
      continue: 'Seguir en curso',
      endAt: 'Terminar a las {time}',
      tooShort: 'El final debe ser al menos 1 minuto posterior al inicio',
      tooLong: 'Lleva más de 24 horas en curso. Descártalo y escribe las horas completas en el cuadro',
      started: 'Empezado: {content} (desde las {time}, en curso)',
      ended: 'Registrado: {content} ({start}-{end})',
      endFailed: 'No se pudo terminar, inténtalo de nuevo',
      actionFailed: 'No se pudo completar, inténtalo de nuevo',
    },
  },
} satisfies MessageTree
