import type { MessageTree } from '../types'

export default {
  ownData: {
    retry: 'Reintentar',
    backups: {
      title: 'Copias de seguridad en este equipo',
      intro:
        'Velmoria hace una copia de los datos de este equipo cada día y guarda las de los últimos 7 días y 4 semanas; también hace una antes de cada actualización.',
      loading: 'Cargando…',
      loadFailed: 'No se pudo cargar la lista de copias',
      empty: 'Todavía no hay copias. La primera se hará en breve.',
      notAvailable: 'Los datos de este servicio los respalda su administrador.',
      restoreNotAllowed: 'Los datos de un servicio compartido no se pueden restaurar aquí.',
      restore: 'Restaurar',
      restoreOne: 'Restaurar la {kind} del {day}',
      restoring: 'Restaurando…',
      cancel: 'Cancelar',
      confirmTitle: 'Restaurar desde una copia',
      confirm:
        '¿Restaurar la {kind} del {day}? Los datos de todas las cuentas de este equipo volverán a ese momento; los datos actuales se guardan como «Datos antes de restaurar».',
      restoreFailed: 'No se pudo restaurar la copia; tus datos no han cambiado',
      kind: {
        daily: 'copia diaria',
        weekly: 'copia semanal',
        beforeUpdate: 'copia previa a una actualización',
        beforeRestore: 'datos antes de restaurar',
      },
    },
    feed: {
      title: 'Suscripción de calendario',
      intro:
        'Suscríbete a tus tareas planificadas (los últimos 60 días y los próximos 180) desde una app de calendario. La dirección se muestra una sola vez: guárdala como una contraseña.',
      inactive: 'Desactivada',
      active: 'Activada · creada el {date}',
      lastRead: 'leída por última vez el {date}',
      neverRead: 'aún no se ha leído',
      includeRecords: 'Incluir los registros de tiempo',
      create: 'Crear dirección',
      regenerate: 'Crear una dirección nueva',
      regenerateConfirm:
        'Una dirección nueva anula la anterior al instante; los calendarios suscritos necesitarán la nueva. ¿Continuar?',
      revoke: 'Desactivar',
      revokeConfirm: 'Los calendarios suscritos dejarán de actualizarse. ¿Continuar?',
      urlLabel: 'Dirección de suscripción',
      copy: 'Copiar',
      copied: 'Copiada',
      copyFailed: 'No se pudo copiar; selecciona la dirección y cópiala tú',
      shownOnce: 'Al salir de esta página ya no se podrá volver a mostrar la dirección.',
      loadFailed: 'No se pudo cargar la suscripción',
      actionFailed: 'No ha funcionado. Inténtalo de nuevo más tarde',
    },
  },
} satisfies MessageTree
