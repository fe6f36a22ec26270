import type { MessageTree } from '../types'

// The today tab's status-board cards and the workspace's delete dialog.
export default {
  todoToday: {
    subtasks: 'Subtareas {done}/{all}',
    markDone: 'Marcar como hecha',
    delete: 'Eliminar',
    focus: 'Enfocar',
    seriesDeleteWarning:
      'Puedes detener solo las repeticiones futuras y conservar el historial; «Eliminar todo» quita la tarea repetida entera y su historial.',
    expandSubtasks: 'Mostrar subtareas, {completed}/{total} hechas',
    collapseSubtasks: 'Ocultar subtareas',
    deleteFailed: 'No se pudo eliminar, inténtalo de nuevo',
  },
} satisfies MessageTree
