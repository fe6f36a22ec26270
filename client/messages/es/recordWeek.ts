import type { MessageTree } from '../types'

// Texts of the week view: its heading, modes, plan-versus-actual columns and the move and create messages.
export default {
  recordWeek: {
    heading: '{month}/{year} · semana {week}',
    prev: 'Semana anterior',
    next: 'Semana siguiente',
    weekdays: {
      '0': 'dom',
      '1': 'lun',
      '2': 'mar',
      '3': 'mié',
      '4': 'jue',
      '5': 'vie',
      '6': 'sáb',
    },
    modes: {
      records: 'Registros',
      todos: 'Tareas',
      both: 'Comparar',
    },
    hintRecords: 'Doble clic en un hueco para añadir una entrada',
    hintTodos: 'Doble clic en un hueco para añadir una tarea',
    plan: 'Plan',
    actual: 'Real',
    loadFailed: 'No se pudieron cargar los registros de la semana; inténtalo de nuevo.',
    retry: 'Reintentar',
    moved: 'Hora actualizada',
    moveFailed: 'No se pudo actualizar la hora; inténtalo de nuevo.',
    newRecord: 'Nueva entrada',
    newTodo: 'Nueva tarea',
    created: 'Entrada creada',
    todoCreated: 'Tarea creada',
    createFailed: 'No se pudo crear la entrada',
  },
} satisfies MessageTree
