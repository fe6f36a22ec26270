import type { MessageTree } from '../types'

export default {
  checkin: {
    button: 'Fichar',
    buttonDone: 'Fichado {time}',
    viewCard: 'Ver la tarjeta; se pueden cambiar la hora y las estadísticas',
    title: 'Fichar',
    backfill: 'Fichar tarde',
    cardTitle: 'Fichaje de hoy',
    hintDefault:
      'Por defecto, la hora del fichaje cuenta como hora de levantarse. ¿No te sirve? Elige «Solo fichar» para no registrar ni contar la hora de levantarte.',
    hintAfterNoon:
      'Por defecto el fichaje cuenta como hora de levantarse: ¿acabas de levantarte o anotas más tarde la hora de hoy? También puedes elegir «Solo fichar».',
    hintCheckin:
      'Solo se guarda la hora del fichaje; no se toma como hora de levantarse ni crea registros ni temporizadores.',
    zone: 'Zona horaria actual: {zone}',
    otherZone: 'Guardado en la zona {zone}; al guardar se usará la zona actual.',
    first: 'Primer fichaje: {time}',
    time: 'Hora del fichaje',
    meaningWake: 'Como hora de levantarme',
    meaningCheckin: 'Solo fichar, no como hora de levantarme',
    streak: 'Racha',
    total: 'Fichajes totales',
    wakeStats: 'Horas de levantarse',
    average: 'Media de los últimos {days} días',
    validDays: '{count} día válido | {count} días válidos',
    save: 'Guardar',
    close: 'Cerrar',
    back: 'Volver',
    saved: 'Guardado en este navegador; pulsa para cambiarlo.',
    unsynced:
      'El fichaje está guardado en el dispositivo pero aún no se ha enviado; reinténtalo con conexión.',
    retrySync: 'Reintentar envío',
    error: {
      storage:
        'No se pudo leer ni guardar el almacenamiento del navegador, así que este cambio no se guardó. Revisa el permiso y reinténtalo; los datos existentes no se sobrescriben.',
      invalid: 'Esta hora no es válida o no existe en la zona actual; elige otra.',
      future: 'Un fichaje no puede estar en el futuro; cambia la fecha o la hora.',
      clock:
        'El reloj del dispositivo va por detrás del fichaje guardado, así que no se guardó. Revisa la fecha y hora del sistema.',
      duplicate: 'Ya fichaste hoy; se muestra la hora guardada. Para cambiarla, confirma y guarda.',
      changed: 'Otra ventana cambió el fichaje de este día; se actualizó la hora. Confirma antes de guardar.',
    },
    share: {
      title: 'Fichaje de hoy',
      backfillTitle: 'Fichaje tardío',
      date: '{day}/{month}/{year}',
      wakeLabel: 'Hora de levantarse',
      checkinLabel: 'Hora del fichaje',
      days: 'días',
      line1: 'Hoy también, un momento para ti',
      line2: 'Convierte un día normal en tu propio ritmo.',
      product: 'Velmoria',
      tagline: 'Registros · Tareas · Diario',
      scan: 'Escanea para visitar',
      note: 'Guardado en este dispositivo · incluye fichajes tardíos · no es una clasificación',
      nextScene: 'Otro fondo',
      save: 'Guardar tarjeta',
      hint: 'Guárdala y compártela tú; en el móvil, mantén pulsada la imagen para guardarla. Los datos quedan en este navegador y no se sincronizan.',
      failed: 'El fichaje se guardó, pero la tarjeta no se pudo crear; inténtalo de nuevo.',
    },
  },
} satisfies MessageTree
